// stick.h -- a stick's push as the walking keys it holds: the touch stick's and a pad's.
#pragma once

#include <array>
#include <cstdint>

#include "platform/platform.h"

// The walking keys a stick holds: one bit each.
namespace StickKeys {
inline constexpr uint32_t W = 1;
inline constexpr uint32_t A = 2;
inline constexpr uint32_t S = 4;
inline constexpr uint32_t D = 8;
}  // namespace StickKeys

// Each bit's game key.
struct StickKey {
  uint32_t bit;
  int32_t key;
};
inline constexpr std::array<StickKey, 4> kStickKeys{{
    {StickKeys::W, Keys::W},
    {StickKeys::A, Keys::A},
    {StickKeys::S, Keys::S},
    {StickKeys::D, Keys::D},
}};

// The keys a push of (dx, dy) (y down) holds, in eight sectors of 45 degrees so that a diagonal
// holds two; none within `deadZone` of the middle (a radial dead zone, in the push's units).
uint32_t StickKeysOf(double dx, double dy, double deadZone);

// Whether the stick's keys hold the game's `key`.
bool StickKeysHold(uint32_t keys, int32_t key);
