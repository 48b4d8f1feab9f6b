// pointer_state.h -- the pointer position in display pixels: the window system's, or our own.
#pragma once

#include <cstdint>

// Window pixels of relative motion to whole display pixels at a whole-number `scale`, rounded
// down; the remainder (0 .. scale - 1) is carried in `rest`, so a move back undoes a move forth
// exactly.
int32_t WholeDisplayPixels(int32_t& rest, int32_t motion, int32_t scale);

// Where the window system honours warps the position is the one it reports. Where it does not
// (Wayland, Xwayland) the position is ours: relative motion added up while the display has
// the focus, set by a warp, and the warp reported as a movement, before newer motion.
class PointerState {
 public:
  void KeepOwn(bool own) { own_ = own; }
  bool Own() const { return own_; }
  // Our own position follows motion only while the display has the focus.
  void Follow(bool follow) { follow_ = follow; }
  // From a focus loss until the focus is back the pointer is the person's, and the system's
  // reports of it move nothing. Before the first focus they do: a new window sees the pointer
  // resting over it.
  void Away(bool away) { away_ = away; }

  // One motion report: the position in display pixels (the window system's), and the motion in
  // window pixels at `scale` window pixels a display pixel.
  void Moved(int32_t x, int32_t y, int32_t xrel, int32_t yrel, int32_t scale);
  // The warp becomes the position at the next TakeWarp: our own pointer's, or the system's where
  // its warp reports nothing at once.
  void Warp(int32_t x, int32_t y);
  // Called before each batch of new reports, as the window system reports a warp.
  void TakeWarp();
  // A move that is no mouse's (a pad's stick), in display pixels: it lasts until the program next
  // puts the pointer somewhere (EndNudge), over whatever the window system reports meanwhile.
  void Nudge(int32_t dx, int32_t dy);
  // The program put the pointer somewhere: the nudges so far are spent.
  void EndNudge();

  int32_t X() const { return x_ + nudgeX_; }
  int32_t Y() const { return y_ + nudgeY_; }
  // Where the next read finds the pointer: a warp's place until it is taken, else the position.
  int32_t NextX() const { return warpPending_ ? warpX_ : X(); }
  int32_t NextY() const { return warpPending_ ? warpY_ : Y(); }

 private:
  bool own_ = false;
  bool follow_ = false;
  bool away_ = false;
  int32_t x_ = 0;
  int32_t y_ = 0;
  bool warpPending_ = false;
  int32_t warpX_ = 0;
  int32_t warpY_ = 0;
  int32_t restX_ = 0;
  int32_t restY_ = 0;
  int32_t nudgeX_ = 0;
  int32_t nudgeY_ = 0;
};
