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
  if (clock.Millis() - counter.lastSample > 999) {
    counter.fps = counter.frames;
    counter.frames = 0;
    counter.lastSample = clock.Millis();  // a fresh reading, not the one just compared
  }
}
