// frame_counter.h -- frames finished in the last second, sampled from the millisecond clock.
#pragma once

#include <cstdint>

class Clock;

struct FrameCounter {
  int32_t fps = 0;         // the value shown
  int32_t frames = 0;      // frames finished since the last sample
  int32_t lastSample = 0;  // clock reading of the last sample
};

void StartCounting(FrameCounter& counter, Clock& clock);
// Counts one finished frame; once more than 999 ms have passed, publishes the count.
void CountFrame(FrameCounter& counter, Clock& clock);
