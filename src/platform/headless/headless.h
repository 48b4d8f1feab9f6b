// headless.h -- the test backend: scripted question and input, a virtual clock, no window.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "canvas/canvas.h"
#include "platform/deadline_ticker.h"
#include "platform/platform.h"

// One window-system event of the script.
struct HeadlessEvent {
  enum class Kind { KeyDown, KeyUp, PointerMove, Close, FocusChange };
  Kind kind;
  int32_t key = 0;  // KeyDown, KeyUp
  int32_t x = 0;    // PointerMove, in display coordinates
  int32_t y = 0;
};

// The events scheduled for tick k become pending when deadline k is taken in: frame k of the
// loop sees them, unless slow frames skipped deadlines. Tick 0 events are pending before
// start-up. Events become state only when an input query or the timer wait processes them,
// as on a real window system; the wait keeps the desktop's rule.
class HeadlessPlatform : public Shell, public Input, public Clock, private DeadlineTicker::Events {
 public:
  HeadlessPlatform() = default;

  Platform platform() { return Platform{*this, *this, *this}; }

  // Script.
  int32_t answer = Answer::No;
  bool displayAvailable = true;
  void At(int32_t tick, HeadlessEvent event) { script_[tick].push_back(event); }
  void KeyDownAt(int32_t tick, int32_t key) { At(tick, {HeadlessEvent::Kind::KeyDown, key}); }
  void KeyUpAt(int32_t tick, int32_t key) { At(tick, {HeadlessEvent::Kind::KeyUp, key}); }
  void PointerAt(int32_t tick, int32_t x, int32_t y) {
    At(tick, {HeadlessEvent::Kind::PointerMove, 0, x, y});
  }
  void CloseAt(int32_t tick) { At(tick, {HeadlessEvent::Kind::Close}); }
  void FocusChangeAt(int32_t tick) { At(tick, {HeadlessEvent::Kind::FocusChange}); }
  // A key already down when the program starts: held, but never pressed.
  void HeldBeforeStart(int32_t key) { held_.insert(key); }
  // A pointer movement that becomes pending right after `reads` more pointer
  // reads (PointerX or PointerY), at once for 0: e.g. between the two reads of one delta.
  void PointerAfterReads(int32_t reads, int32_t x, int32_t y) {
    const HeadlessEvent move{HeadlessEvent::Kind::PointerMove, 0, x, y};
    if (reads <= 0) pending_.push_back(move);
    else afterReads_.push_back({pointerReads_ + reads, move});
  }

  // What the program did.
  const char* title = nullptr;
  const char* askedQuestion = nullptr;
  bool displayOpened = false;
  DisplayRequest displayRequest;
  bool pointerHidden = false;
  int32_t presents = 0;
  int32_t timerPeriod = 0;
  int32_t ticksElapsed = 0;  // the last deadline taken in, counted from the timer's start
  std::vector<Rgba> lastPresented;  // the back buffer as last presented
  std::vector<int32_t> warps;       // x, y pairs in order

  // Shell
  void SetTitle(const char* text) override { title = text; }
  int32_t Ask(const char* question) override;
  bool OpenDisplay(const DisplayRequest& request) override;
  void HidePointer() override { pointerHidden = true; }
  void Present(const Canvas& canvas) override;

  // Input
  bool KeyHeld(int32_t key) override;
  bool KeyHit(int32_t key) override;
  bool CloseRequested() override;
  int32_t PointerX() override;
  int32_t PointerY() override;
  void WarpPointer(int32_t x, int32_t y) override;

  // Clock
  int32_t Millis() override { return now_; }
  void StartTimer(int32_t periodMs) override;
  void WaitTick() override;

  // Moves the virtual clock on, as slow frame work would.
  void Spend(int32_t ms) { now_ += ms; }

 private:
  void Deliver(int32_t tick);      // scheduled events of a tick become pending
  void ProcessEvents() override;  // pending events become state

  // The wait's clock: no event comes between ticks, so it sleeps to the deadline.
  uint64_t NowMs() override { return static_cast<uint64_t>(now_); }
  bool WaitForEvent(uint64_t dueMs) override;

  std::map<int32_t, std::vector<HeadlessEvent>> script_;
  std::deque<HeadlessEvent> pending_;
  std::set<int32_t> held_;
  std::set<int32_t> hits_;
  bool closeRequested_ = false;
  int32_t pointerX_ = 0;
  int32_t pointerY_ = 0;
  int32_t now_ = 5000;  // an arbitrary non-zero start, like a real clock
  DeadlineTicker ticker_;
  bool delivered0_ = false;
  void CountPointerRead();  // releases movements due after this read
  int64_t pointerReads_ = 0;
  std::vector<std::pair<int64_t, HeadlessEvent>> afterReads_;
};
