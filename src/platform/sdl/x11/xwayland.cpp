// x11_xwayland.cpp -- whether the X server is Xwayland, asked through Xlib.
#include <SDL.h>
#include <SDL_syswm.h>

#include "platform/sdl/window_system.h"

bool ServerIsXwayland(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  int opcode = 0;
  int event = 0;
  int error = 0;
  return XQueryExtension(info.info.x11.display, "XWAYLAND", &opcode, &event, &error) != 0;
}
