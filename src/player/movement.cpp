// movement.cpp -- keyboard walking and strafing.
#include "maths/degrees.h"
#include "player/player.h"

namespace {

// Forward walks along yaw - 30 and back along yaw - 45: not opposite headings, and neither the
// view's centre. Kept exactly: the golden frames pin it.
constexpr long double kForwardOffset = 30.0L;
constexpr long double kBackOffset = 45.0L;
constexpr long double kStrafeOffset = 135.0L;
constexpr double kWalkDivisor = 24.0;
constexpr double kStrafeDivisor = 48.0;

// The angle difference is formed from the 32-bit yaw at extended precision and
// only then handed on as a double. Kept exactly: the golden frames pin it.
double Heading(float yaw, long double offset) {
  return static_cast<double>(static_cast<long double>(yaw) - offset);
}

// Moves by `sign` times the step when the whole target point is open: no
// sliding along a wall when only one axis is blocked.
void Walk(TViewer& viewer, const Grid& grid, long double offset, double sign) {
  const double a = Heading(viewer.yaw, offset);
  const double x = static_cast<double>(viewer.x) + sign * (CosDegrees(a) / kWalkDivisor);
  const double y = static_cast<double>(viewer.y) + sign * (SinDegrees(a) / kWalkDivisor);
  if (CellAt(grid, x, y).tile != 0) return;
  viewer.x = static_cast<float>(x);
  viewer.y = static_cast<float>(y);
}

// No wall test: strafing may carry the viewer into walls and out of the grid.
void Strafe(TViewer& viewer, double sign) {
  const double a = Heading(viewer.yaw, kStrafeOffset);
  viewer.x = static_cast<float>(static_cast<double>(viewer.x) + sign * (CosDegrees(a) / kStrafeDivisor));
  viewer.y = static_cast<float>(static_cast<double>(viewer.y) + sign * (SinDegrees(a) / kStrafeDivisor));
}

}  // namespace

void MoveViewer(TViewer& viewer, const Grid& grid, Input& input) {
  // Each key's step lands before the next key is tested.
  if (input.KeyHeld(Keys::W)) Walk(viewer, grid, kForwardOffset, +1.0);
  if (input.KeyHeld(Keys::S)) Walk(viewer, grid, kBackOffset, -1.0);
  if (input.KeyHeld(Keys::A)) Strafe(viewer, -1.0);
  if (input.KeyHeld(Keys::D)) Strafe(viewer, +1.0);
}
