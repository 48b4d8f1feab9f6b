// pointer_state.cpp -- the pointer position in display pixels.
#include "platform/input/pointer_state.h"

// Keeps the pointer as a base position plus a separate nudge offset; a warp waits until TakeWarp
// overwrites the base, so motion reported after that adds to the warped place.
int32_t WholeDisplayPixels(int32_t& rest, int32_t motion, int32_t scale) {
  const int32_t total = rest + motion;
  // Division truncates towards zero, so negatives shift first: at scale 3 a total of -1 gives (-1
  // - 2) / 3 = -1, leaving rest 2.
  const int32_t whole = (total >= 0 ? total : total - (scale - 1)) / scale;
  rest = total - whole * scale;
  return whole;
}

void PointerState::Moved(int32_t x, int32_t y, int32_t xrel, int32_t yrel, int32_t scale) {
  if (away_) return;
  if (!own_) {
    x_ = x;
    y_ = y;
  } else if (follow_) {
    // Only motion counts: the window system's position knows nothing of our warps.
    const int32_t step = scale >= 1 ? scale : 1;
    x_ += WholeDisplayPixels(restX_, xrel, step);
    y_ += WholeDisplayPixels(restY_, yrel, step);
  }
}

void PointerState::Warp(int32_t x, int32_t y) {
  // The offset goes at once while the warp waits, so X() drops back to x_ before the warp lands.
  EndNudge();
  warpX_ = x;
  warpY_ = y;
  warpPending_ = true;
}

void PointerState::TakeWarp() {
  if (!warpPending_) return;
  x_ = warpX_;
  y_ = warpY_;
  warpPending_ = false;
}

void PointerState::Nudge(int32_t dx, int32_t dy) {
  nudgeX_ += dx;
  nudgeY_ += dy;
}

void PointerState::EndNudge() {
  nudgeX_ = 0;
  nudgeY_ = 0;
}
