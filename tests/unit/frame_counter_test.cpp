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

TEST(FrameCounter, PublishesOnlyAfterMoreThan999Ms) {
  // Start-up reads 1000. Each step is one finished frame.
  const std::vector<CounterStep> steps = {
      {{1016}, 0, 1, 1000},
      {{1500}, 0, 2, 1000},
      {{1999}, 0, 3, 1000},          // exactly 999 ms: not yet
      {{2000, 2003}, 4, 0, 2003},    // 1000 ms: publish, then sample a fresh reading
      {{3002}, 4, 1, 2003},          // 999 ms after the fresh reading
      {{3003, 3003}, 2, 0, 3003},
      {{90000, 90001}, 1, 0, 90001},  // a long stall counts as one frame
  };
  std::vector<int32_t> readings = {1000};
  for (const CounterStep& step : steps) readings.insert(readings.end(), step.readings.begin(), step.readings.end());
  ListClock clock(readings);
  FrameCounter counter;
  StartCounting(counter, clock);
  EXPECT_EQ(counter.lastSample, 1000);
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

}  // namespace
