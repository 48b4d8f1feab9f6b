// walking.h -- the walk the real-window tiers take, and what its pictures can tell.
#pragma once

namespace harness {

// From the start point at yaw -60 the forward step, along yaw - 30 = -90, runs down the open row
// ix = 1 from y 18.5 towards the wall at y 1: 420 steps, almost seven seconds of walking.
constexpr float kAlongTheRow = -60.0f;
constexpr int kStepsToTheWall = 420;

// A cell's length in steps: the picture after k and k + 24 steps down the row is the same, so a
// picture tells a walk of fewer than 24 steps apart from none.
constexpr int kStepsAlike = 24;

// Steps a second at the tick rate of 62.5, with room for a test's own timing of the push.
constexpr double kFewestStepsPerSecond = 50.0;
constexpr double kMostStepsPerSecond = 70.0;

}  // namespace harness
