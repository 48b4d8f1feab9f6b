// deadline_ticker.h -- the timer's deadlines and the one rule every backend waits for a tick by.
#pragma once

#include <cstdint>

// Deadlines fall at start + k * period on the waiting thread's own clock, so the tick does not
// drift. A passed deadline is taken in once, by whichever comes first: an input query's event
// processing or the wait. Missed deadlines are skipped: one late frame never causes a burst of
// short ones.
class DeadlineTicker {
 public:
  // What a backend gives the wait: its clock and its window system's events.
  class Events {
   public:
    virtual ~Events() = default;
    virtual uint64_t NowMs() = 0;
    // Blocks until an event arrives (true: handled, or left for ProcessEvents) or `dueMs` comes (false).
    virtual bool WaitForEvent(uint64_t dueMs) = 0;
    // Processes every pending event, taking in a passed deadline (TakeIn) on the way.
    virtual void ProcessEvents() = 0;
  };

  // Once; a period of 0 or a second start is ignored.
  void Start(uint64_t nowMs, uint64_t periodMs);
  bool Running() const { return periodMs_ != 0; }

  // The first deadline not yet taken in.
  uint64_t NextDueMs() const { return DueMs(next_); }
  // Takes in the tick when a deadline has passed at `nowMs`; true when one was taken in.
  bool TakeIn(uint64_t nowMs);
  // The number of the last deadline taken in (deadline k falls at start + k * period), 0 before any.
  uint64_t LastDeadline() const { return next_ - 1; }
  // Ticks taken in since the previous wait ended.
  uint64_t TicksSinceWait() const { return taken_ - takenAtWait_; }

  // The wait: blocks until at least one new event arrives, where a passed deadline that nothing
  // has taken in yet counts as one and one that an input query already took in does not;
  // processes all pending events; repeats until a tick has come since the previous wait. Any
  // input meanwhile wakes it and is processed at once. Without a started timer it only
  // processes the pending events, as nothing would ever end it.
  void Wait(Events& events);

 private:
  uint64_t DueMs(uint64_t deadline) const { return startMs_ + deadline * periodMs_; }

  uint64_t periodMs_ = 0;  // 0 until started
  uint64_t startMs_ = 0;
  uint64_t next_ = 1;
  uint64_t taken_ = 0;
  uint64_t takenAtWait_ = 0;
};
