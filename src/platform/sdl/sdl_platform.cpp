// sdl_platform.cpp -- the desktop backend on SDL2: routes SDL's events to the rooms that keep the
// state (the input layer, the keyboard, the pointer, the pads, the display and its presenter)
// and answers the game's input and clock from them. The shell's part is in sdl_shell.cpp.
#include "platform/sdl/sdl_platform.h"

#include <SDL.h>

#include "platform/sdl/lifetime.h"
#include "platform/sdl/sdl_state.h"
#include "platform/sdl/system.h"

void SdlPlatform::FocusChanged(bool gained) {
  if (s_->input.FocusChanged(gained)) s_->keyboard.ReadKeysDown(s_->display.Window());
  s_->pointer.FocusChanged(gained);
}

void SdlPlatform::Handle(const SDL_Event& event) {
  // Learnt while SDL read the connection, before the reports it queued then.
  if (s_->seat.TakePointerCame()) s_->pointer.PointerCame();
  switch (event.type) {
    case SDL_QUIT:
      s_->closeRequested = true;
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) s_->closeRequested = true;
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) FocusChanged(true);
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) FocusChanged(false);
      if (s_->presenter && (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                            event.window.event == SDL_WINDOWEVENT_RESTORED)) {
        s_->presenter->WindowChanged();
      }
      // The picture moved under the pointer: where the pointer rests is another display pixel now.
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        s_->pointer.Resized(SDL_GetTicks64());
        if (s_->presenter) s_->presenter->Resized(event.window.data1, event.window.data2);
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (s_->keyboard.Key(event.key)) s_->toggleAsked = true;
      break;
    case SDL_CONTROLLERDEVICEADDED:
      s_->pads.Added(event.cdevice.which);  // a device index
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (s_->pads.Removed(event.cdevice.which)) s_->input.PadRemoved();  // an instance id
      break;
    case SDL_SYSWMEVENT:
      s_->keyboard.SystemMessage(*event.syswm.msg);
      if (PointerCrossed(*event.syswm.msg)) s_->pointer.Crossed();
      break;
    case SDL_MOUSEMOTION:
      s_->pointer.Moved(event.motion, SDL_GetTicks64());
      break;
    default:
      break;
  }
}

// The order matters: a warp is reported before any motion that came after it; the events in the
// order the system sent them; the full-screen switch only once every key report before it is in
// (so the window's state is the one the person saw), and its own reports at once after it; the
// pointer put back only once the size and focus reports are all in, where the picture now lies;
// the tick and the end signals last, as the events of the same moment are already in.
void SdlPlatform::ProcessEvents() {
  s_->pointer.TakeWarp();
  SDL_Event event;
  while (SDL_PollEvent(&event)) Handle(event);
  s_->pointer.BatchEnd();
  if (s_->toggleAsked) {
    ToggleFullScreen();
    while (SDL_PollEvent(&event)) Handle(event);  // the switch's own: size, exposure, focus
    s_->pointer.BatchEnd();
  }
  s_->pointer.PutBackIfAsked();
  s_->lostWayland.EndIfLost();
  s_->tick.TakeIn();
  if (TakeEndSignal()) s_->closeRequested = true;  // SIGTERM, SIGINT (Ctrl+C), SIGHUP, SIGQUIT
}

void SdlPlatform::ToggleFullScreen() {
  s_->toggleAsked = false;
  if (!s_->presenter) return;
  s_->pointer.FullScreenSwitching();
  s_->display.ToggleFullScreen();
  s_->pointer.FullScreenSwitched(SDL_GetTicks64());
  s_->presenter->WindowChanged();
}

bool SdlPlatform::KeyHeld(int32_t key) {
  ProcessEvents();
  return s_->input.Held(key);
}

bool SdlPlatform::KeyHit(int32_t key) {
  ProcessEvents();
  return s_->input.TakeHit(key);
}

bool SdlPlatform::CloseRequested() {
  ProcessEvents();
  const bool requested = s_->closeRequested;
  s_->closeRequested = false;
  return requested;
}

int32_t SdlPlatform::PointerX() {
  ProcessEvents();
  return s_->pointer.X();
}

int32_t SdlPlatform::PointerY() {
  ProcessEvents();
  return s_->pointer.Y();
}

void SdlPlatform::WarpPointer(int32_t x, int32_t y) { s_->pointer.Warp(x, y); }

int32_t SdlPlatform::Millis() { return static_cast<int32_t>(SDL_GetTicks()); }

void SdlPlatform::StartTimer(int32_t periodMs) {
  if (s_->started) s_->tick.Start(periodMs);
}

// The pads once a tick, after the wait: the right stick turns by the time between ticks.
void SdlPlatform::WaitTick() {
  s_->tick.Wait();
  PadReading reading;
  const bool any = s_->pads.Read(reading);
  s_->input.PadsRead(any ? &reading : nullptr, SDL_GetTicks64());
}
