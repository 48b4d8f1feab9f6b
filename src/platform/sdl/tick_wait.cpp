// tick_wait.cpp -- the tick on SDL's clock.
#include "platform/sdl/tick_wait.h"

#include <SDL.h>

#include "platform/sdl/system.h"

void TickWait::Start(int32_t periodMs) {
  if (periodMs > 0) ticker_.Start(SDL_GetTicks64(), static_cast<uint64_t>(periodMs));
}

void TickWait::TakeIn() { ticker_.TakeIn(SDL_GetTicks64()); }

uint64_t TickWait::NowMs() { return SDL_GetTicks64(); }

bool TickWait::WaitForEvent(uint64_t dueMs) {
  const uint64_t now = SDL_GetTicks64();
  const int timeoutMs = now < dueMs ? static_cast<int>(dueMs - now) : 0;
  // On X11 we wait on the connection and ProcessEvents takes what came (see WaitForInput).
  const int waited = WaitForInput(window_, timeoutMs);
  if (waited >= 0) return waited > 0;
  SDL_Event event;
  if (!SDL_WaitEventTimeout(&event, timeoutMs)) return false;
  sink_.Handle(event);
  return true;
}
