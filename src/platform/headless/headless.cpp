// headless.cpp -- the scripted test backend.
#include "platform/headless/headless.h"

// Plays a script against a virtual clock: scheduled events move from script_ to pending_ when
// their tick is taken in, and ProcessEvents turns pending_ into key, pointer and close state.
// Input queries run ProcessEvents before they answer, so they can take in a passed deadline
// themselves. Time moves on when the wait jumps now_ to the next deadline or when Spend is called.
int32_t HeadlessPlatform::Ask(const char* question) {
  askedQuestion = question;
  return answer;
}

bool HeadlessPlatform::OpenDisplay(const DisplayRequest& request) {
  displayRequest = request;
  displayOpened = displayAvailable;
  // A full-screen display opens with the pointer in its middle.
  if (displayOpened && request.depth != 0)
    pending_.push_back({HeadlessEvent::Kind::PointerMove, 0, request.width / 2, request.height / 2});
  return displayOpened;
}

void HeadlessPlatform::Present(const Canvas& canvas) {
  ++presents;
  lastPresented.assign(canvas.Pixels(), canvas.Pixels() + Canvas::kWidth * Canvas::kHeight);
}

void HeadlessPlatform::Deliver(int32_t tick) {
  auto it = script_.find(tick);
  if (it == script_.end()) return;
  pending_.insert(pending_.end(), it->second.begin(), it->second.end());
  script_.erase(it);
}

void HeadlessPlatform::ProcessEvents() {
  if (!delivered0_) {
    delivered0_ = true;
    Deliver(0);
  }
  if (ticker_.TakeIn(static_cast<uint64_t>(now_))) {
    const auto reached = static_cast<int32_t>(ticker_.LastDeadline());
    // Deadlines skipped by slow frames still deliver their events: with ticksElapsed at 2 and
    // deadline 5 reached, ticks 3, 4 and 5 go out in order.
    for (int32_t tick = ticksElapsed + 1; tick <= reached; ++tick) Deliver(tick);
    ticksElapsed = reached;
  }
  while (!pending_.empty()) {
    const HeadlessEvent event = pending_.front();
    pending_.pop_front();
    switch (event.kind) {
      case HeadlessEvent::Kind::KeyDown:
        // The insert succeeds only for a key not already held, so a repeated KeyDown without a
        // KeyUp makes no second hit.
        if (held_.insert(event.key).second) hits_.insert(event.key);
        break;
      case HeadlessEvent::Kind::KeyUp:
        held_.erase(event.key);
        break;
      case HeadlessEvent::Kind::PointerMove:
        pointerX_ = event.x;
        pointerY_ = event.y;
        break;
      case HeadlessEvent::Kind::Close:
        closeRequested_ = true;
        break;
      case HeadlessEvent::Kind::FocusChange:
        held_.clear();  // presses already made still count
        break;
    }
  }
}

bool HeadlessPlatform::KeyHeld(int32_t key) {
  ProcessEvents();
  return held_.count(key) != 0;
}

bool HeadlessPlatform::KeyHit(int32_t key) {
  ProcessEvents();
  // Erasing consumes the hit: asking again gives false until another press is processed.
  return hits_.erase(key) != 0;
}

bool HeadlessPlatform::CloseRequested() {
  ProcessEvents();
  const bool requested = closeRequested_;
  closeRequested_ = false;
  return requested;
}

int32_t HeadlessPlatform::PointerX() {
  ProcessEvents();
  const int32_t x = pointerX_;
  // Counted after x is saved, so a movement released by this read shows at the next query, such as
  // PointerY.
  CountPointerRead();
  return x;
}

int32_t HeadlessPlatform::PointerY() {
  ProcessEvents();
  const int32_t y = pointerY_;
  CountPointerRead();
  return y;
}

void HeadlessPlatform::CountPointerRead() {
  ++pointerReads_;
  for (auto it = afterReads_.begin(); it != afterReads_.end();) {
    if (it->first > pointerReads_) {
      ++it;
      continue;
    }
    pending_.push_back(it->second);
    it = afterReads_.erase(it);
  }
}

void HeadlessPlatform::WarpPointer(int32_t x, int32_t y) {
  warps.push_back(x);
  warps.push_back(y);
  // The window system reports the warp as an ordinary movement, read later.
  pending_.push_back({HeadlessEvent::Kind::PointerMove, 0, x, y});
}

void HeadlessPlatform::StartTimer(int32_t periodMs) {
  timerPeriod = periodMs;
  if (periodMs > 0) ticker_.Start(static_cast<uint64_t>(now_), static_cast<uint64_t>(periodMs));
}

bool HeadlessPlatform::WaitForEvent(uint64_t dueMs) {
  // Jumps straight to the deadline; false reports that no event came, and Wait then finds the
  // clock at the due time and takes in the tick.
  now_ = static_cast<int32_t>(dueMs);
  return false;
}

void HeadlessPlatform::WaitTick() {
  if (!ticker_.Running()) {  // no timer: each wait is a virtual tick, so scripts still play
    Deliver(++ticksElapsed);
    ProcessEvents();
    return;
  }
  ticker_.Wait(*this);
}
