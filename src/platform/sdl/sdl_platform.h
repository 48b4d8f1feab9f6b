// sdl_platform.h -- the desktop backend: SDL2 window and message box, events, timer, OpenGL presentation.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "platform/platform.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

// Pointer positions and warps are in 320 x 240 display coordinates, also when
// the display is scaled. SDL is shut down in the destructor on every exit path,
// which restores the desktop's display mode.
class SdlPlatform : public Shell, public Input, public Clock {
 public:
  SdlPlatform();
  ~SdlPlatform() override;
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  // False when SDL could not be brought up; the reason is on stderr.
  bool Started() const { return s_.started; }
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

  // The timer thread's state; public only so its callback can reach it.
  struct TimerState {
    uint64_t startMs = 0;
    uint32_t periodMs = 0;
    uint64_t nextTick = 1;  // deadline start + nextTick * period
    uint32_t eventType = 0;
    std::atomic<bool> pending{false};  // a tick event is queued and not yet processed
  };

 private:
  bool OpenWindow(const DisplayRequest& request);
  bool OpenFullScreen(const DisplayRequest& request);
  bool CreatePresenter();
  void CloseDisplay();
  void ProcessEvents();
  void Handle(const SDL_Event& event);
  void ReleaseKeys();  // on every focus change
  void WarpInWindow(int32_t x, int32_t y);  // display coordinates

  static constexpr int kKeyCount = 256;

  struct State {
    bool started = false;
    const char* title = "";
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    std::array<bool, kKeyCount> held{};
    std::array<bool, kKeyCount> hit{};
    std::array<bool, kKeyCount> downBeforeFocus{};  // down on the keyboard when the focus came
    bool closeRequested = false;
    int32_t pointerX = 0;
    int32_t pointerY = 0;
    int timerId = 0;
    uint64_t ticksProcessed = 0;
    uint64_t ticksAtLastWait = 0;
  } s_;
  TimerState timer_;
};
