// tick_wait.h -- the tick on SDL's clock: the deadline ticker, and its wait for the window
// system's events.
#pragma once

#include <cstdint>

#include "platform/deadline_ticker.h"

struct SDL_Window;
union SDL_Event;

class TickWait : private DeadlineTicker::Events {
 public:
  // What the wait hands its events to: the backend's routing of one, and its processing of all
  // that are pending (which calls TakeIn on the way).
  class Sink {
   public:
    virtual ~Sink() = default;
    virtual void Handle(const SDL_Event& event) = 0;
    virtual void ProcessEvents() = 0;
  };

  explicit TickWait(Sink& sink) : sink_(sink) {}

  void Watch(SDL_Window* window) { window_ = window; }
  void Start(int32_t periodMs);
  // A passed deadline taken in as the events are processed.
  void TakeIn();
  // Until the next tick (DeadlineTicker::Wait).
  void Wait() { ticker_.Wait(*this); }

 private:
  uint64_t NowMs() override;
  bool WaitForEvent(uint64_t dueMs) override;
  void ProcessEvents() override { sink_.ProcessEvents(); }

  Sink& sink_;
  SDL_Window* window_ = nullptr;
  DeadlineTicker ticker_;
};
