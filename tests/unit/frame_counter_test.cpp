#include <gtest/gtest.h>

#include <vector>

#include "app/frame_counter.h"
#include "platform/platform.h"

namespace {

// Answers a fixed list of readings, one per call.
class ListClock : public Clock {
 public:
  explicit ListClock(std::vector<int32_t> readings) : readings_(std::move(readings)) {}
  int32_t Millis() override { return readings_.at(next_++); }
  void StartTimer(int32_t) override {}
  void WaitTick() override {}
  size_t used() const { return next_; }

 private:
  std::vector<int32_t> readings_;
  size_t next_ = 0;
};

struct CounterStep {
  std::vector<int32_t> readings;  // what CountFrame reads: the comparison, then the fresh one
  int32_t fps, frames, lastSample;
};

void CheckSteps(int32_t start, const std::vector<CounterStep>& steps) {
  std::vector<int32_t> readings = {start};
  for (const CounterStep& step : steps) readings.insert(readings.end(), step.readings.begin(), step.readings.end());
  ListClock clock(readings);
  FrameCounter counter;
  StartCounting(counter, clock);
  EXPECT_EQ(counter.lastSample, start);
  size_t expectedReads = 1;
  for (size_t i = 0; i < steps.size(); ++i) {
    CountFrame(counter, clock);
    expectedReads += steps[i].readings.size();
    EXPECT_EQ(clock.used(), expectedReads) << "step " << i;
    EXPECT_EQ(counter.fps, steps[i].fps) << "step " << i;
    EXPECT_EQ(counter.frames, steps[i].frames) << "step " << i;
    EXPECT_EQ(counter.lastSample, steps[i].lastSample) << "step " << i;
  }
}

TEST(FrameCounter, PublishesOnlyAfterMoreThan999Ms) {
  // Start-up reads 1000. Each step is one finished frame.
  CheckSteps(1000, {
      {{1016}, 0, 1, 1000},
      {{1500}, 0, 2, 1000},
      {{1999}, 0, 3, 1000},          // exactly 999 ms: not yet
      {{2000, 2003}, 4, 0, 2003},    // 1000 ms: publish, then sample a fresh reading
      {{3002}, 4, 1, 2003},          // 999 ms after the fresh reading
      {{3003, 3003}, 2, 0, 3003},
      {{90000, 90001}, 1, 0, 90001},  // a long stall counts as one frame
  });
}

TEST(FrameCounter, KeepsCountingWhenTheClockWrapsAfter24Days) {
  // The 32-bit millisecond clock runs from 2^31 - 1 on to -2^31.
  CheckSteps(2147483000, {
      {{2147483600}, 0, 1, 2147483000},
      {{-2147483297}, 0, 2, 2147483000},                 // 999 ms later, across the wrap
      {{-2147483296, -2147483290}, 3, 0, -2147483290},  // 1000 ms
      {{-2147482291}, 3, 1, -2147483290},
  });
}

}  // namespace
