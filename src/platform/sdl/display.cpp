// display.cpp -- the window or the full screen: the mode search and its fallbacks, the icon, the guardian.
#include "platform/sdl/display.h"

#include <SDL.h>

#include <string>

#include "platform/sdl/failure.h"
#include "platform/sdl/window_icon.h"
#include "platform/sdl/system.h"

namespace {

// Task bars show this icon also where no desktop entry is installed.
void SetWindowIcon(SDL_Window* window) {
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(kWindowIconRgba), kWindowIconSize,
                                                         kWindowIconSize, 32, kWindowIconSize * 4,
                                                         SDL_PIXELFORMAT_RGBA32);
  if (!icon) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

bool IsMode(const SDL_DisplayMode& mode, const DisplayRequest& request, bool withRate) {
  return mode.w == request.width && mode.h == request.height &&
         (!withRate || mode.refresh_rate == request.refreshRate);
}

// Shows the hidden `window` full screen in `mode`; false unless the mode really changed.
bool ShowInMode(SDL_Window* window, const DisplayRequest& request, const SDL_DisplayMode& mode) {
  if (SDL_SetWindowDisplayMode(window, &mode) != 0 || SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) != 0) {
    return false;
  }
  MarkFullScreenWithoutWindowManager(window);
  SDL_ShowWindow(window);  // the mode changes here
  SDL_PumpEvents();
  // SDL reports success even when the mode did not change: check what we got.
  SDL_DisplayMode current{};
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(window, &w, &h);
  return SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window), &current) == 0 &&
         IsMode(current, request, false) && w == request.width && h == request.height;
}

}  // namespace

bool Display::Open(const DisplayRequest& request, const char* title, bool onX11, bool openGl) {
  // Double buffered, with no depth, stencil or alpha buffer (SDL asks for 16 bits of depth by default).
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);

  // With OpenGL first; where it cannot be had (no GLX, no suitable visual) the same again
  // without it: the window surface shows the picture then.
  for (const uint32_t gl : {uint32_t{SDL_WINDOW_OPENGL}, uint32_t{0}}) {
    if (gl != 0 && !openGl) continue;
    refused_.clear();
    bool open = false;
    if (request.depth != 0) {
      open = OpenFullScreen(request, title, onX11, gl);
      if (!open) refused_ = SDL_GetError();
    }
    if (!open) open = OpenWindow(request, title, gl);
    if (open) {
      SetWindowIcon(window_);
      return true;
    }
  }
  // One line for one failure: where no window opens either, the window's reason covers it.
  SayFailure("vestigon: cannot open a " + std::to_string(request.width) + "x" + std::to_string(request.height) +
             " window: " + SDL_GetError());
  return false;
}

bool Display::OpenWindow(const DisplayRequest& request, const char* title, uint32_t gl) {
  // SDL2 offers no way to drop the minimise box of a decorated window; it is not resizable. The
  // presenters scale the picture to it.
  const int scale = WindowScale();
  window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, request.width * scale,
                             request.height * scale, gl);
  return window_ != nullptr;
}

// The requested mode, then the same without the refresh rate; where the display has no such
// mode (or SDL quietly set another), desktop full screen, scaled when presenting.
bool Display::OpenFullScreen(const DisplayRequest& request, const char* title, bool onX11, uint32_t gl) {
  SDL_DisplayMode mode{};
  bool found = false;
  for (const bool withRate : {true, false}) {
    const SDL_DisplayMode want{SDL_PIXELFORMAT_RGB888, request.width, request.height,
                               withRate ? request.refreshRate : 0, nullptr};
    // SDL answers with the closest mode, which may be quite another size.
    if (SDL_GetClosestDisplayMode(0, &want, &mode) && IsMode(mode, request, withRate)) {
      found = true;
      break;
    }
  }
  if (found) {
    // Before the first OpenGL window, while the process is still single-threaded; once.
    if (onX11) guardian_.Start(SDL_getenv("DISPLAY"), request.width, request.height);
    window_ = SDL_CreateWindow(title, 0, 0, request.width, request.height, gl | SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
    if (window_ && ShowInMode(window_, request, mode)) return true;
    Close();
  }

  // A borderless window the size of the screen, so it covers it also where no window manager
  // acts on the full-screen state.
  SDL_Rect bounds{0, 0, request.width, request.height};
  SDL_GetDisplayBounds(0, &bounds);
  window_ = SDL_CreateWindow(title, bounds.x, bounds.y, bounds.w, bounds.h, gl | SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
  if (!window_ || SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return false;
  SDL_ShowWindow(window_);
  return true;
}

void Display::Close() {
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
}

bool Display::HasInputFocus() const { return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS); }

// Wayland leaves it; Xwayland moves only its own X pointer, which the compositor's next motion
// puts back (it emulates a warp only for a hidden pointer). Xwayland names its outputs
// XWAYLAND<n>, and newer servers also announce an extension of that name.
bool Display::WarpsIgnored() const {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return false;
  if (SDL_strcmp(driver, "wayland") == 0) return true;
  if (SDL_strcmp(driver, "x11") != 0) return false;
  const char* output = SDL_GetDisplayName(SDL_GetWindowDisplayIndex(window_));
  if (output && SDL_strncmp(output, "XWAYLAND", 8) == 0) return true;
  return ServerIsXwayland(window_);
}
