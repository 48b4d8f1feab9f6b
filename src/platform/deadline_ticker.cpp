// deadline_ticker.cpp -- the timer's deadlines and the wait for a tick.
#include "platform/deadline_ticker.h"

void DeadlineTicker::Start(uint64_t nowMs, uint64_t periodMs) {
  if (periodMs == 0 || Running()) return;
  periodMs_ = periodMs;
  startMs_ = nowMs;
  next_ = 1;
}

bool DeadlineTicker::TakeIn(uint64_t nowMs) {
  if (!Running() || nowMs < NextDueMs()) return false;
  while (NextDueMs() <= nowMs) ++next_;
  ++taken_;
  return true;
}

void DeadlineTicker::Wait(Events& events) {
  if (!Running()) {
    events.ProcessEvents();
    return;
  }
  bool fresh = false;  // a new event, or a deadline nothing had taken in
  do {
    const uint64_t due = NextDueMs();
    if (events.NowMs() >= due) {
      fresh = true;
    } else if (events.WaitForEvent(due)) {
      fresh = true;
    } else {
      fresh = fresh || events.NowMs() >= due;  // not woken early
    }
    events.ProcessEvents();
  } while (!fresh || TicksSinceWait() == 0);
  takenAtWait_ = taken_;
}
