// display.h -- the window or the full screen, and the switch between them: the mode search and its
// fallbacks, the icon, the guardian.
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

  // Full screen where `request` asks for it, else (or where it is refused) a resizable window,
  // captioned `title`. False when not even a window opened; one line on stderr says why. `onX11`:
  // a guardian puts the desktop's mode back however the program ends, also after a later switch
  // to full screen. `openGl`: the window is made for OpenGL first, else only without it.
  bool Open(const DisplayRequest& request, const char* title, bool onX11, bool openGl);
  void Close();
  // Why full screen was refused when a window opened instead; empty otherwise.
  const std::string& FullScreenRefusal() const { return refused_; }

  // From the window to the full screen that `request` would have opened, or back to the window at
  // the size and place it had (a window of the request's size, centred, after opening full screen).
  void ToggleFullScreen();

  SDL_Window* Window() const { return window_; }
  // Whether the window system leaves the pointer where it is when we warp it.
  bool WarpsIgnored() const;

  // After SDL has shut down, which restores the desktop's mode: the guardian ends.
  void DismissGuardian() { guardian_.Dismiss(); }

 private:
  // `gl`: SDL_WINDOW_OPENGL or 0.
  bool OpenWindow(const DisplayRequest& request, const char* title, uint32_t gl);
  bool OpenFullScreen(const DisplayRequest& request, const char* title, uint32_t gl);
  void EnterFullScreen();
  void LeaveFullScreen();

  SDL_Window* window_ = nullptr;
  std::string refused_;
  ModeGuardian guardian_;
  DisplayRequest request_;
  bool fullScreen_ = false;
  // The window's client area before full screen; a centred window before the first. (A window
  // manager gives a maximised window its state back itself.)
  int windowX_ = 0;
  int windowY_ = 0;
  int windowWidth_ = 0;
  int windowHeight_ = 0;
  bool windowCentred_ = true;
};
