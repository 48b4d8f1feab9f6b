// frame_counter.cpp -- the frame-rate counter.
#include "app/frame_counter.h"

#include "platform/platform.h"

void StartCounting(FrameCounter& counter, Clock& clock) {
  counter.fps = 0;
  counter.frames = 0;
  counter.lastSample = clock.Millis();
}

void CountFrame(FrameCounter& counter, Clock& clock) {
  ++counter.frames;
  // Modular difference: the 32-bit clock wraps after about 24.8 days of running.
  const uint32_t elapsed = static_cast<uint32_t>(clock.Millis()) - static_cast<uint32_t>(counter.lastSample);
  if (static_cast<int32_t>(elapsed) > 999) {
    counter.fps = counter.frames;
    counter.frames = 0;
    counter.lastSample = clock.Millis();  // a fresh reading, not the one just compared
  }
}
