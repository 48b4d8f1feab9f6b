// stick.cpp -- a stick's push as the walking keys it holds.
#include "platform/input/stick.h"

#include <cmath>
#include <numbers>

uint32_t StickKeysOf(double dx, double dy, double deadZone) {
  const double push = std::hypot(dx, dy);
  if (!(push >= deadZone) || push == 0.0) return 0;  // NaN holds nothing either
  // A key holds while the push leans more than 22.5 degrees towards it.
  const double slant = std::sin(std::numbers::pi / 8.0) * push;
  return (dy < -slant ? StickKeys::W : 0) | (dx < -slant ? StickKeys::A : 0) | (dy > slant ? StickKeys::S : 0) |
         (dx > slant ? StickKeys::D : 0);
}

bool StickKeysHold(uint32_t keys, int32_t key) {
  for (const StickKey& k : kStickKeys) {
    if (k.key == key) return (keys & k.bit) != 0;
  }
  return false;
}
