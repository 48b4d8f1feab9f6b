// sdl_platform.h -- the desktop backend: SDL2 window and message box, events, tick, OpenGL presentation.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/platform.h"
#include "platform/sdl/tick_wait.h"

struct SdlState;  // sdl_platform.cpp
union SDL_Event;

// Pointer positions and warps are in 320 x 240 display coordinates, also when the display is
// scaled. Where the window system does not honour warps (Wayland, Xwayland) the position is kept
// here from relative motion while the display has the focus, and the system pointer is hidden
// then. Alt+Enter and F11 switch between the window and full screen. Game pads walk and look as
// the keys and the mouse do. SDL is shut down in the destructor on every exit path, which
// restores the desktop's display mode; where no destructor runs (killed, crashed), a guardian
// process restores it. Only the calling thread touches the display: the tick is a deadline of its
// own, not a timer thread.
class SdlPlatform : public Shell, public Input, public Clock, private TickWait::Sink {
 public:
  SdlPlatform();
  ~SdlPlatform() override;
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  // False when SDL could not be brought up; the reason is on stderr.
  bool Started() const;
  Platform platform() { return Platform{*this, *this, *this}; }

  // Shell
  void SetTitle(const char* title) override;
  int32_t Ask(const char* question) override;
  bool OpenDisplay(const DisplayRequest& request) override;
  void HidePointer() override;
  void Present(const Canvas& canvas) override;

  // Input
  bool KeyHeld(int32_t key) override;
  bool KeyHit(int32_t key) override;
  bool CloseRequested() override;
  int32_t PointerX() override;
  int32_t PointerY() override;
  void WarpPointer(int32_t x, int32_t y) override;

  // Clock
  int32_t Millis() override;
  void StartTimer(int32_t periodMs) override;
  void WaitTick() override;

 private:
  // Every SDL event goes through Handle to the room it belongs to.
  void Handle(const SDL_Event& event) override;
  // Every input query and the tick's wait run this first: the pending events, in their order.
  void ProcessEvents() override;
  void FocusChanged(bool gained);
  void ToggleFullScreen();

  std::unique_ptr<SdlState> s_;
};
