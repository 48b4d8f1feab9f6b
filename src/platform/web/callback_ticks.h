// callback_ticks.h -- how many frames one animation callback of the browser runs.
#pragma once

#include <cstdint>

// The browser calls back at its display's rate (60, 120, 144 Hz, or not at all while the page is
// hidden). Deadlines fall at start + k * period, deadline 0 at the start itself; a callback runs
// one frame for each deadline passed since the previous callback, at most kMostTicksPerCallback,
// and forgets the rest, so a long pause goes on from now without a burst.
inline constexpr int32_t kMostTicksPerCallback = 4;

class CallbackTicks {
 public:
  void Start(double nowMs, double periodMs);
  bool Running() const { return periodMs_ > 0; }
  // Frames to run at a callback at `nowMs` (0 before Start and when no deadline has passed).
  int32_t Due(double nowMs);
  // A frame of the callback waits for its tick. The frames run the last deadlines passed, in
  // order, and each waits for the deadline after its own, as a desktop frame drawn at one tick
  // waits for the next.
  void TakeTick();
  // The time of the tick waited for last, or `nowMs` before the first. Each frame reads its own
  // tick's time, not the callback's, so the frames counted in a second are the tick rate's
  // however the callbacks bunch them.
  double TickMs(double nowMs) const { return tickMs_ < 0 ? nowMs : tickMs_; }
  // Deadlines passed up to the last callback, counting deadline 0.
  int64_t Passed() const { return last_ + 1; }

 private:
  double startMs_ = 0;
  double periodMs_ = 0;
  int64_t last_ = -1;  // the last deadline a callback took in
  int32_t due_ = 0;    // frames the last callback runs
  int32_t taken_ = 0;  // of them, the frames that took in their tick
  double tickMs_ = -1;  // none taken in yet
};
