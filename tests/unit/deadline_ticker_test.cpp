#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/deadline_ticker.h"

namespace {

constexpr uint64_t kStart = 1000;
constexpr uint64_t kPeriod = 16;

// A window system on a virtual clock: events arrive at the given times, and waiting moves the
// clock on to the next arrival or to the deadline.
class ScriptedEvents : public DeadlineTicker::Events {
 public:
  ScriptedEvents(DeadlineTicker& ticker, std::vector<uint64_t> arrivals)
      : ticker_(ticker), arrivals_(std::move(arrivals)) {}

  uint64_t now = kStart;
  int handled = 0;  // events handled, by the wait or by processing

  uint64_t NowMs() override { return now; }
  bool WaitForEvent(uint64_t dueMs) override {
    if (next_ < arrivals_.size() && arrivals_[next_] <= dueMs) {
      now = std::max(now, arrivals_[next_++]);
      ++handled;
      return true;
    }
    now = dueMs;
    return false;
  }
  void ProcessEvents() override {
    while (next_ < arrivals_.size() && arrivals_[next_] <= now) {
      ++next_;
      ++handled;
    }
    ticker_.TakeIn(now);
  }

 private:
  DeadlineTicker& ticker_;
  std::vector<uint64_t> arrivals_;
  size_t next_ = 0;
};

struct WaitCase {
  const char* name;
  uint64_t workMs;                // the frame's work since the timer started
  bool queried;                   // an input query after the work processed the events
  std::vector<uint64_t> arrivals;  // input events, in ms after the start
  uint64_t endsAt;                // when the wait returns, in ms after the start
  uint64_t lastDeadline;
  int handled;
};

TEST(DeadlineTicker, TheWaitEndsOnTheFirstNewTickAfterAtLeastOneNewEvent) {
  const WaitCase cases[] = {
      {"a quick frame sleeps to the next deadline", 5, false, {}, 16, 1, 0},
      {"a quick frame with a query sleeps as long", 5, true, {}, 16, 1, 0},
      {"a deadline passed in the frame and not taken in ends the wait at once", 20, false, {}, 20, 1, 0},
      {"one an input query took in is no new event: the next deadline ends it", 20, true, {}, 32, 2, 0},
      {"missed deadlines are skipped: 16 and 32 passed, one tick", 40, false, {}, 40, 2, 0},
      {"a slow frame whose query took in the tick waits for the next deadline", 40, true, {}, 48, 3, 0},
      {"input wakes the wait and is handled, but is no tick", 5, false, {10, 12}, 16, 1, 2},
      {"input after a tick a query took in ends the wait", 20, true, {25}, 25, 1, 1},
      {"input before the query, none after it: the next deadline", 20, true, {18}, 32, 2, 1},
      {"input due exactly at the deadline", 5, false, {16}, 16, 1, 1},
  };
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(c.name);
    DeadlineTicker ticker;
    ticker.Start(kStart, kPeriod);
    std::vector<uint64_t> arrivals;
    for (const uint64_t at : c.arrivals) arrivals.push_back(kStart + at);
    ScriptedEvents events(ticker, arrivals);
    events.now = kStart + c.workMs;
    if (c.queried) events.ProcessEvents();
    ticker.Wait(events);
    EXPECT_EQ(events.now - kStart, c.endsAt);
    EXPECT_EQ(ticker.LastDeadline(), c.lastDeadline);
    EXPECT_EQ(ticker.TicksSinceWait(), 0u);
    EXPECT_EQ(events.handled, c.handled);
  }
}

TEST(DeadlineTicker, SlowFramesKeepTheDeadlinesOfTheStartAndSkipTheMissedOnes) {
  DeadlineTicker ticker;
  ticker.Start(kStart, kPeriod);
  ScriptedEvents events(ticker, {});
  // Frames of 40 ms, each with a query after the work: every wait ends on a multiple of 16.
  const uint64_t ends[] = {48, 96, 144, 192};
  for (const uint64_t end : ends) {
    events.now += 40;
    events.ProcessEvents();
    ticker.Wait(events);
    EXPECT_EQ(events.now - kStart, end);
    EXPECT_EQ(ticker.NextDueMs() - kStart, end + kPeriod);
  }
}

TEST(DeadlineTicker, TakingInCountsOneTickPerPassedDeadlineRunAndNoneEarly) {
  DeadlineTicker ticker;
  EXPECT_FALSE(ticker.TakeIn(kStart + 100));  // not started
  ticker.Start(kStart, kPeriod);
  ticker.Start(kStart + 5, 50);  // a second start is ignored
  EXPECT_FALSE(ticker.TakeIn(kStart + 15));
  EXPECT_TRUE(ticker.TakeIn(kStart + 16));
  EXPECT_FALSE(ticker.TakeIn(kStart + 16));  // taken in once
  EXPECT_TRUE(ticker.TakeIn(kStart + 100));  // 32 .. 96 passed: one tick
  EXPECT_EQ(ticker.LastDeadline(), 6u);
  EXPECT_EQ(ticker.TicksSinceWait(), 2u);
  EXPECT_EQ(ticker.NextDueMs(), kStart + 112);
}

TEST(DeadlineTicker, WithoutATimerTheWaitOnlyProcessesTheEvents) {
  DeadlineTicker ticker;
  ScriptedEvents events(ticker, {kStart, kStart + 500});
  ticker.Wait(events);
  EXPECT_EQ(events.now, kStart);
  EXPECT_EQ(events.handled, 1);
}

}  // namespace
