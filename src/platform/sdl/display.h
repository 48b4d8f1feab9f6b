// display.h -- the window or the full screen: the mode search and its fallbacks, the icon, the guardian.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "platform/sdl/mode_guardian.h"

struct SDL_Window;

class Display {
 public:
  Display() = default;
  ~Display() { Close(); }
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  // Full screen where `request` asks for it, else (or where it is refused) a window, captioned
  // `title`. False when not even a window opened; one line on stderr says why. `onX11`: a
  // guardian puts the desktop's mode back however the program ends.
  // `openGl`: the window is made for OpenGL first, else only without it.
  bool Open(const DisplayRequest& request, const char* title, bool onX11, bool openGl);
  void Close();
  // Why full screen was refused when a window opened instead; empty otherwise.
  const std::string& FullScreenRefusal() const { return refused_; }

  SDL_Window* Window() const { return window_; }
  bool HasInputFocus() const;
  // Whether the window system leaves the pointer where it is when we warp it.
  bool WarpsIgnored() const;

  // After SDL has shut down, which restores the desktop's mode: the guardian ends.
  void DismissGuardian() { guardian_.Dismiss(); }

 private:
  // `gl`: SDL_WINDOW_OPENGL or 0.
  bool OpenWindow(const DisplayRequest& request, const char* title, uint32_t gl);
  bool OpenFullScreen(const DisplayRequest& request, const char* title, bool onX11, uint32_t gl);

  SDL_Window* window_ = nullptr;
  std::string refused_;
  ModeGuardian guardian_;
};
