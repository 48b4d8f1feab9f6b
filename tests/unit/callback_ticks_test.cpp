#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/frame_counter.h"
#include "platform/platform.h"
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

// The status line's figure where callbacks come `gaps` apart (the list repeated) for 6 s: every
// frame is counted at its own tick's time, as the program's clock reads it in that frame.
std::vector<int32_t> FiguresShown(const std::vector<double>& gaps) {
  struct TickClock : Clock {
    const CallbackTicks* ticks = nullptr;
    double nowMs = kStart;
    int32_t Millis() override { return static_cast<int32_t>(ticks->TickMs(nowMs)); }
    void StartTimer(int32_t) override {}
    void WaitTick() override {}
  };
  CallbackTicks ticks;
  TickClock clock;
  clock.ticks = &ticks;
  ticks.Start(kStart, kPeriod);
  FrameCounter counter;
  StartCounting(counter, clock);
  std::vector<int32_t> shown;
  for (size_t i = 0; clock.nowMs < kStart + 6000; ++i) {
    const int32_t frames = ticks.Due(clock.nowMs);
    for (int32_t f = 0; f < frames; ++f) {
      ticks.TakeTick();
      const int32_t before = counter.fps;
      CountFrame(counter, clock);
      if (counter.frames == 0 && (before != 0 || counter.fps != 0)) shown.push_back(counter.fps);
    }
    clock.nowMs += gaps[i % gaps.size()];
  }
  return shown;
}

// Callbacks at a display's rate, or in bursts as a busy browser sends them (several ticks a
// callback, never more than four apart): the figure is the tick rate's, 62 or 63, every second.
TEST(CallbackTicks, EachFrameCountsAtItsOwnTick) {
  const struct {
    const char* name;
    std::vector<double> gaps;
  } cases[] = {
      {"16 ms apart", {16}},
      {"33 ms apart", {33}},
      {"50 ms apart", {50}},
      {"60 Hz", {16.7}},
      {"bursts of 30 to 50 ms", {31, 49, 36, 44, 30, 50, 41}},
      {"a fast one after each slow one", {50, 1, 62, 2, 47, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<int32_t> shown = FiguresShown(c.gaps);
    ASSERT_GE(shown.size(), 5u);
    for (int32_t figure : shown) {
      EXPECT_GE(figure, 62);
      EXPECT_LE(figure, 63);
    }
  }
}

// Each frame waits for the deadline after its own, as on the desktop.
TEST(CallbackTicks, TickTimesFollowTheDeadlinesRun) {
  CallbackTicks ticks;
  EXPECT_EQ(ticks.TickMs(123), 123);  // before any tick: the clock itself
  ticks.Start(kStart, kPeriod);
  ASSERT_EQ(ticks.Due(kStart + 40), 3);  // deadlines 0, 1 and 2
  for (double expected : {kStart + 16, kStart + 32, kStart + 48}) {
    ticks.TakeTick();
    EXPECT_EQ(ticks.TickMs(kStart + 40), expected);
  }
  ticks.TakeTick();  // no fourth frame: the third's time stays
  EXPECT_EQ(ticks.TickMs(kStart + 40), kStart + 48);
  ASSERT_EQ(ticks.Due(kStart + 200), 4);  // deadlines 3 to 12 passed: 9 to 12 run
  ticks.TakeTick();
  EXPECT_EQ(ticks.TickMs(kStart + 200), kStart + 10 * 16);
}

}  // namespace
