// xwayland.cpp -- whether the X server is Xwayland, asked through Xlib.

#include <X11/Xlib.h>

#include "platform/sdl/system.h"
#include "platform/sdl/window_info.h"

namespace {

bool AnnouncesXwayland(::Display* display) {
  int opcode = 0;
  int event = 0;
  int error = 0;
  return XQueryExtension(display, "XWAYLAND", &opcode, &event, &error) != 0;
}

}  // namespace

bool ServerIsXwayland(SDL_Window* window) {
  SDL_SysWMinfo info;
  return WindowInfoOn(window, SDL_SYSWM_X11, info) && AnnouncesXwayland(info.info.x11.display);
}

bool DesktopIsXwayland() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || SDL_strcmp(driver, "x11") != 0) return false;
  const char* output = SDL_GetDisplayName(0);
  if (output && SDL_strncmp(output, "XWAYLAND", 8) == 0) return true;
  // Before any window SDL lends no connection; a short one of our own asks the server.
  static const bool announced = [] {
    ::Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    const bool is = AnnouncesXwayland(display);
    XCloseDisplay(display);
    return is;
  }();
  return announced;
}
