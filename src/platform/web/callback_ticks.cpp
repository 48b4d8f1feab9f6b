// callback_ticks.cpp -- frames per animation callback.
#include "platform/web/callback_ticks.h"

#include <cmath>

void CallbackTicks::Start(double nowMs, double periodMs) {
  if (periodMs <= 0 || Running()) return;
  startMs_ = nowMs;
  periodMs_ = periodMs;
  last_ = -1;
}

int32_t CallbackTicks::Due(double nowMs) {
  if (!Running() || nowMs < startMs_) return 0;
  const auto reached = static_cast<int64_t>(std::floor((nowMs - startMs_) / periodMs_));
  if (reached <= last_) return 0;
  const int64_t passed = reached - last_;
  last_ = reached;  // deadlines beyond the most a callback runs are forgotten, not owed
  return passed < kMostTicksPerCallback ? static_cast<int32_t>(passed) : kMostTicksPerCallback;
}
