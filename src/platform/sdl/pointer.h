// pointer.h -- the desktop's pointer: warps and the put-back, the crossing and settle filters,
// relative mode; its position kept in the input layer's PointerState.
#pragma once

#include <cstdint>

#include "platform/input/game_input.h"
#include "platform/input/pointer_settle.h"

class Display;
class Presenter;
struct SDL_MouseMotionEvent;

class SdlPointer {
 public:
  explicit SdlPointer(GameInput& input) : input_(input) {}

  // The display opened: `centre` puts the pointer in the middle of `width` x `height` (full screen).
  void Opened(const Display& display, Presenter& presenter, bool centre, int32_t width, int32_t height);
  // After the input layer has taken the focus change.
  void FocusChanged(bool gained);
  // Asks the window system again for the mode the pointer wants now: held (relative mode) while
  // the display has the focus, where our own pointer is kept; free otherwise.
  void ApplyMode();
  // The seat gained a pointer (plugged in, or back), or the pointer moves first since the focus
  // came: a lock asked for before is lost or the old pointer's, and SDL asks again only for a
  // change of mode. While the display has the focus the mode is asked for anew; the motion that
  // brought the pointer is no turn. (Not on each crossing: asking anew makes X11 cross again.)
  void PointerCame();

  // The window system's reports, in order.
  void Moved(const SDL_MouseMotionEvent& motion, uint64_t nowMs);
  // The next motion report is a crossing's (X11), where the window has the focus.
  void Crossed();
  // A size report: the picture moved under the pointer, which goes back to its display pixel.
  void Resized(uint64_t nowMs);
  // Full screen switched on or off: before, and once done (its reports not yet read).
  void FullScreenSwitching() { AskPutBack(); }
  void FullScreenSwitched(uint64_t nowMs);
  // The reports read together are all in.
  void BatchEnd();
  // Where a put-back is asked and the window has the focus, the pointer goes back now.
  void PutBackIfAsked();

  // Called before each batch of reports, as the window system reports a warp.
  void TakeWarp() { input_.pointer.TakeWarp(); }
  int32_t X() const { return input_.pointer.X(); }
  int32_t Y() const { return input_.pointer.Y(); }
  // The game puts the pointer at display pixel (x, y).
  void Warp(int32_t x, int32_t y);

 private:
  // After a resize, a switch of full screen or a focus loss, the pointer goes back to the display
  // pixel it was on, in the picture's new place, once the window has the focus: no turn.
  void AskPutBack();
  void WarpInWindow(int32_t x, int32_t y);  // display coordinates

  GameInput& input_;
  PointerState& state_ = input_.pointer;
  const Display* display_ = nullptr;
  Presenter* presenter_ = nullptr;  // while a display is open
  PointerSettle settle_;
  bool hadFocus_ = false;  // before, the pointer is where the person left it and nothing is put back
  bool relativeRefusedSaid_ = false;
  bool crossing_ = false;  // the next motion report is a crossing's
  // Where the compositor holds the pointer: the next motion is the arrival's, and no turn.
  bool arrival_ = false;
  // The first motion since the focus came: the pointer may have rested outside the window, where
  // no lock could hold it, and comes in now.
  bool firstSinceFocus_ = false;
  // The pointer to go back to where the mouse look expects it (display pixels, as it was when the
  // window changed or lost the focus), once the window has the focus.
  bool putBack_ = false;
  int32_t putBackX_ = 0;
  int32_t putBackY_ = 0;
};
