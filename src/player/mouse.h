// mouse.h -- pointer tracking for the look deltas.
#pragma once

#include <cstdint>

struct MouseState {
  int32_t lastMouseX = 0;  // not taken from the pointer at start-up
  int32_t lastMouseY = 0;
};
