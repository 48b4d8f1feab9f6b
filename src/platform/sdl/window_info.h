// window_info.h -- the window system's own handles behind one of our SDL windows.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

// Fills `info` for `window` where it is shown through `system`; false for no window or another system.
inline bool WindowInfoOn(SDL_Window* window, SDL_SYSWM_TYPE system, SDL_SysWMinfo& info) {
  SDL_VERSION(&info.version);
  return window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == system;
}
