// mouse_look.cpp -- pointer deltas, turning and tilting, re-centring the pointer.
#include "player/player.h"

namespace {

constexpr float kHorizonLowest = -80.0f;
constexpr float kHorizonHighest = 240.0f;

}  // namespace

int32_t MouseDeltaX(MouseState& mouse, Input& input) {
  const int32_t delta = input.PointerX() - mouse.lastMouseX;
  mouse.lastMouseX = input.PointerX();
  return delta;
}

int32_t MouseDeltaY(MouseState& mouse, Input& input) {
  const int32_t delta = input.PointerY() - mouse.lastMouseY;
  mouse.lastMouseY = input.PointerY();
  return delta;
}

void LookAround(TViewer& viewer, MouseState& mouse, Input& input) {
  // Pointer up is a negative delta: the eye line moves down the screen.
  viewer.horizon = static_cast<float>(static_cast<double>(viewer.horizon) - MouseDeltaY(mouse, input));
  if (viewer.horizon > kHorizonHighest) viewer.horizon = kHorizonHighest;
  if (viewer.horizon < kHorizonLowest) viewer.horizon = kHorizonLowest;
  // Pointer right turns right, towards smaller angles; yaw is never wrapped.
  viewer.yaw = static_cast<float>(static_cast<double>(viewer.yaw) - MouseDeltaX(mouse, input));

  input.WarpPointer(kLookCentre.x, kLookCentre.y);
  // These reads take in the warp's movement report, so the next frame's deltas
  // measure only the user's movement since the warp.
  MouseDeltaX(mouse, input);
  MouseDeltaY(mouse, input);
}
