// xwayland.cpp -- whether the X server is Xwayland, asked through Xlib.

#include <X11/Xlib.h>
#if defined(VESTIGON_HAS_XRANDR)
#include <X11/extensions/Xrandr.h>
#endif

#include "platform/sdl/system.h"
#include "platform/sdl/window_info.h"

namespace {

// Newer servers announce an extension of that name; all name their outputs XWAYLAND<n>, which
// the RandR extension tells also where SDL was told not to use it.
bool AnnouncesXwayland(::Display* display) {
  int opcode = 0;
  int event = 0;
  int error = 0;
  if (XQueryExtension(display, "XWAYLAND", &opcode, &event, &error)) return true;
#if defined(VESTIGON_HAS_XRANDR)
  if (!XQueryExtension(display, "RANDR", &opcode, &event, &error)) return false;
  XRRScreenResources* screen = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
  if (!screen) return false;
  bool named = false;
  for (int i = 0; i < screen->noutput && !named; ++i) {
    if (XRROutputInfo* output = XRRGetOutputInfo(display, screen, screen->outputs[i])) {
      named = output->name && SDL_strncmp(output->name, "XWAYLAND", 8) == 0;
      XRRFreeOutputInfo(output);
    }
  }
  XRRFreeScreenResources(screen);
  return named;
#else
  return false;
#endif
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
