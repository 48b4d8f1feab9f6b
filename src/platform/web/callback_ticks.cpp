// callback_ticks.cpp -- frames per animation callback.
#include "platform/web/callback_ticks.h"

#include <cmath>

void CallbackTicks::Start(double nowMs, double periodMs) {
  // A call while already running changes nothing, so the deadlines keep their origin.
  if (periodMs <= 0 || Running()) return;
  startMs_ = nowMs;
  periodMs_ = periodMs;
  // One before deadline 0, so a callback at the start time itself gets a frame.
  last_ = -1;
  due_ = 0;
  taken_ = 0;
  tickMs_ = -1;
}

int32_t CallbackTicks::Due(double nowMs) {
  due_ = 0;
  taken_ = 0;
  if (!Running() || nowMs < startMs_) return 0;
  const auto reached = static_cast<int64_t>(std::floor((nowMs - startMs_) / periodMs_));
  if (reached <= last_) return 0;
  const int64_t passed = reached - last_;
  last_ = reached;  // deadlines beyond the most a callback runs are forgotten, not owed
  due_ = passed < kMostTicksPerCallback ? static_cast<int32_t>(passed) : kMostTicksPerCallback;
  return due_;
}

void CallbackTicks::TakeTick() {
  if (taken_ >= due_) return;
  // With last_ 9 and due_ 4, the frames run deadlines 6 to 9 and their ticks fall 7 to 10 periods
  // after the start.
  const int64_t deadline = last_ - due_ + 1 + taken_++;
  tickMs_ = startMs_ + static_cast<double>(deadline + 1) * periodMs_;
}
