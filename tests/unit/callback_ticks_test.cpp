#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/web/callback_ticks.h"

namespace {

constexpr double kStart = 5000.25;  // performance.now() has fractions
constexpr double kPeriod = 16;

// The frames each callback runs, the first callback at the start, then one every `gaps[i]` ms.
std::vector<int32_t> FramesPerCallback(const std::vector<double>& gaps) {
  CallbackTicks ticks;
  ticks.Start(kStart, kPeriod);
  std::vector<int32_t> frames{ticks.Due(kStart)};
  double now = kStart;
  for (double gap : gaps) {
    now += gap;
    frames.push_back(ticks.Due(now));
  }
  return frames;
}

// Displays at 60, 120 and 30 Hz for about a second: the world keeps 62.5 ticks a second, so
// deadline 0 and the 62 after it run, spread as evenly as the callbacks allow.
TEST(CallbackTicks, RefreshRatesKeepTheTickRate) {
  struct Case {
    const char* display;
    double gapMs;
    int callbacks;
    int32_t fewest;  // frames in one callback after the first
    int32_t most;
  };
  const Case cases[] = {
      {"60 Hz", 16.7, 60, 1, 2},    // 1002 ms: 62 deadlines after 0
      {"120 Hz", 8.3, 120, 0, 1},   // 996 ms
      {"30 Hz", 33.3, 30, 2, 3},    // 999 ms
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.display);
    const std::vector<int32_t> frames = FramesPerCallback(std::vector<double>(static_cast<size_t>(c.callbacks), c.gapMs));
    EXPECT_EQ(frames.front(), 1);  // deadline 0: the first frame at once
    int32_t total = 0;
    for (int32_t n : frames) total += n;
    EXPECT_EQ(total, 63);
    EXPECT_EQ(*std::min_element(frames.begin() + 1, frames.end()), c.fewest);
    EXPECT_EQ(*std::max_element(frames.begin() + 1, frames.end()), c.most);
  }
}

// A hidden tab or a debugger stops the callbacks for 10 s: the next one runs the most a
// callback may, and the one after it is back to one frame, with no burst owed.
TEST(CallbackTicks, APauseGoesOnFromNow) {
  EXPECT_EQ(FramesPerCallback({10000, 16.7, 16.7}), (std::vector<int32_t>{1, 4, 1, 1}));
  EXPECT_EQ(FramesPerCallback({40, 16.7}), (std::vector<int32_t>{1, 2, 1}));  // two deadlines: no cap
  EXPECT_EQ(FramesPerCallback({64.1}), (std::vector<int32_t>{1, 4}));          // exactly the cap
}

TEST(CallbackTicks, NothingBeforeStartOrTheStartTime) {
  CallbackTicks ticks;
  EXPECT_EQ(ticks.Due(kStart), 0);  // not started
  ticks.Start(kStart, kPeriod);
  EXPECT_EQ(ticks.Due(kStart - 1), 0);  // a callback stamped before the start
  EXPECT_EQ(ticks.Due(kStart + 15.9), 1);
  EXPECT_EQ(ticks.Due(kStart + 15.95), 0);  // deadline 0 already taken in
  EXPECT_EQ(ticks.Passed(), 1);
  ticks.Start(kStart + 100, kPeriod);  // a second start is ignored
  EXPECT_EQ(ticks.Due(kStart + 16), 1);
  EXPECT_EQ(ticks.Passed(), 2);
}

}  // namespace
