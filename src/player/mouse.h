// mouse.h -- pointer tracking for the look deltas, and where the look puts the pointer back.
#pragma once

#include <cstdint>

// Where the pointer is, in display pixels.
struct PointerPosition {
  int32_t x = 0;
  int32_t y = 0;
};

// The middle of the 320 x 240 display: the mouse look warps the pointer back here every frame.
inline constexpr PointerPosition kLookCentre{160, 120};

struct MouseState {
  int32_t lastMouseX = 0;  // not taken from the pointer at start-up
  int32_t lastMouseY = 0;
};
