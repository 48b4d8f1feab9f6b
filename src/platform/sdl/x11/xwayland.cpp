// xwayland.cpp -- whether the X server is Xwayland, asked through Xlib.

#include "platform/sdl/system.h"
#include "platform/sdl/window_info.h"

bool ServerIsXwayland(SDL_Window* window) {
  SDL_SysWMinfo info;
  if (!WindowInfoOn(window, SDL_SYSWM_X11, info)) return false;
  int opcode = 0;
  int event = 0;
  int error = 0;
  return XQueryExtension(info.info.x11.display, "XWAYLAND", &opcode, &event, &error) != 0;
}
