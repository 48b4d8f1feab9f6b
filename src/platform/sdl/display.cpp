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

// SDL reports success even when the mode did not change: whether `window` is shown in the mode.
bool InMode(SDL_Window* window, const DisplayRequest& request) {
  SDL_DisplayMode current{};
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(window, &w, &h);
  return SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window), &current) == 0 &&
         IsMode(current, request, false) && w == request.width && h == request.height;
}

// Shows the hidden `window` full screen in `mode`; false unless the mode really changed.
bool ShowInMode(SDL_Window* window, const DisplayRequest& request, const SDL_DisplayMode& mode) {
  if (SDL_SetWindowDisplayMode(window, &mode) != 0 || SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) != 0) {
    return false;
  }
  MarkFullScreenWithoutWindowManager(window, true);
  SDL_ShowWindow(window);  // the mode changes here
  SDL_PumpEvents();
  return InMode(window, request);
}

// The requested mode where the screen has it, with its refresh rate or else without. Xwayland's
// modes other than the output's own are only emulated: the compositor stretches the picture over
// the output by a fraction, smoothed, not in whole blocks. There the full screen covers the desktop
// at a whole factor, as where the screen has no such mode.
bool FindMode(const DisplayRequest& request, SDL_DisplayMode& mode) {
  if (DesktopIsXwayland()) return false;
  for (const bool withRate : {true, false}) {
    const SDL_DisplayMode want{SDL_PIXELFORMAT_RGB888, request.width, request.height,
                               withRate ? request.refreshRate : 0, nullptr};
    // SDL answers with the closest mode, which may be quite another size.
    if (SDL_GetClosestDisplayMode(0, &want, &mode) && IsMode(mode, request, withRate)) return true;
  }
  return false;
}

// Shows the hidden borderless `window` over the whole desktop; it is the size of the screen, so it
// covers it also where no window manager acts on the full-screen state.
bool ShowOverDesktop(SDL_Window* window) {
  if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return false;
  SDL_ShowWindow(window);
  return true;
}

SDL_Rect DesktopBounds(const DisplayRequest& request) {
  SDL_Rect bounds{0, 0, request.width, request.height};
  SDL_GetDisplayBounds(0, &bounds);
  return bounds;
}

}  // namespace

bool Display::Open(const DisplayRequest& request, const char* title, bool onX11, bool openGl) {
  request_ = request;
  // Double buffered, with no depth, stencil or alpha buffer (SDL asks for 16 bits of depth by default).
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);

  // Before the first OpenGL window, while the process is still single-threaded; once. Also for a
  // window: the person may switch to full screen later, when other threads exist.
  SDL_DisplayMode mode{};
  if (onX11 && FindMode(request, mode)) guardian_.Start(SDL_getenv("DISPLAY"), request.width, request.height);

  // With OpenGL first; where it cannot be had (no GLX, no suitable visual) the same again
  // without it: the window surface shows the picture then. No window is made high-DPI
  // (SDL_WINDOW_ALLOW_HIGHDPI): its drawable, its surface and the pointer's reports then all
  // count the same window pixels, which the presenter places the picture in once (Presenter::Place).
  // A screen's scale is the system's to apply, or WindowScale's where the program is DPI aware.
  for (const uint32_t gl : {uint32_t{SDL_WINDOW_OPENGL}, uint32_t{0}}) {
    if (gl != 0 && !openGl) continue;
    refused_.clear();
    bool open = false;
    if (request.depth != 0) {
      open = OpenFullScreen(request, title, gl);
      if (!open) refused_ = SDL_GetError();
    }
    fullScreen_ = open;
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
  // SDL2 offers no way to drop the minimise box of a decorated window. The presenters scale the
  // picture to whatever size the person gives it.
  const int scale = WindowScale();
  window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, request.width * scale,
                             request.height * scale, gl | SDL_WINDOW_RESIZABLE);
  if (window_) SDL_SetWindowMinimumSize(window_, request.width, request.height);
  return window_ != nullptr;
}

// The requested mode, then the same without the refresh rate; where the display has no such
// mode (or SDL quietly set another), desktop full screen, scaled when presenting.
bool Display::OpenFullScreen(const DisplayRequest& request, const char* title, uint32_t gl) {
  SDL_DisplayMode mode{};
  if (FindMode(request, mode)) {
    window_ = SDL_CreateWindow(title, 0, 0, request.width, request.height, gl | SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
    if (window_ && ShowInMode(window_, request, mode)) return true;
    Close();
  }
  const SDL_Rect bounds = DesktopBounds(request);
  window_ = SDL_CreateWindow(title, bounds.x, bounds.y, bounds.w, bounds.h, gl | SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
  return window_ && ShowOverDesktop(window_);
}

void Display::ToggleFullScreen() {
  if (!window_) return;
  if (fullScreen_) {
    LeaveFullScreen();
  } else {
    EnterFullScreen();
  }
}

// Where a window manager runs it takes the window to full screen and back to where it was. Where
// none does, the window is hidden while it changes, as it opens, and its own place and size are
// the full screen's.
void Display::EnterFullScreen() {
  SDL_GetWindowPosition(window_, &windowX_, &windowY_);
  SDL_GetWindowSize(window_, &windowWidth_, &windowHeight_);
  windowCentred_ = false;
  SDL_DisplayMode mode{};
  const bool hasMode = FindMode(request_, mode);
  if (WindowManaged(window_)) {
    if (hasMode && SDL_SetWindowDisplayMode(window_, &mode) == 0 &&
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) == 0 && InMode(window_, request_)) {
      fullScreen_ = true;
      return;
    }
    fullScreen_ = SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
    return;
  }
  SDL_HideWindow(window_);
  SDL_SetWindowBordered(window_, SDL_FALSE);
  if (hasMode) {
    SDL_SetWindowPosition(window_, 0, 0);
    SDL_SetWindowSize(window_, request_.width, request_.height);
    fullScreen_ = ShowInMode(window_, request_, mode);
    if (fullScreen_) return;
    SDL_HideWindow(window_);
    SDL_SetWindowFullscreen(window_, 0);
  }
  const SDL_Rect bounds = DesktopBounds(request_);
  SDL_SetWindowPosition(window_, bounds.x, bounds.y);
  SDL_SetWindowSize(window_, bounds.w, bounds.h);
  fullScreen_ = ShowOverDesktop(window_);
  if (!fullScreen_) LeaveFullScreen();  // the window as it was
}

void Display::LeaveFullScreen() {
  const bool managed = WindowManaged(window_);
  if (!managed) SDL_HideWindow(window_);
  SDL_SetWindowFullscreen(window_, 0);  // the desktop's mode comes back
  // Opened full screen, the window has neither border nor a size of its own yet.
  SDL_SetWindowBordered(window_, SDL_TRUE);
  SDL_SetWindowResizable(window_, SDL_TRUE);
  SDL_SetWindowMinimumSize(window_, request_.width, request_.height);
  if (windowCentred_) {
    windowWidth_ = request_.width * WindowScale();
    windowHeight_ = request_.height * WindowScale();
    windowX_ = windowY_ = static_cast<int>(SDL_WINDOWPOS_CENTERED);
  }
  if (!managed) {
    // SDL 3 leaves full screen only as the window shows, and takes a place and size after that.
    SDL_ShowWindow(window_);
    MarkFullScreenWithoutWindowManager(window_, false);
  }
  if (!managed || windowCentred_) {
    SDL_SetWindowSize(window_, windowWidth_, windowHeight_);
    SDL_SetWindowPosition(window_, windowX_, windowY_);
  }
  fullScreen_ = false;
}

void Display::Close() {
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
}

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
