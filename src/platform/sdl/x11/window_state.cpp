// window_state.cpp -- our window on X11: whether a window manager runs, the full-screen state where
// none sets it, its size.
#include <X11/Xatom.h>

#include "platform/sdl/system.h"
#include "platform/sdl/window_info.h"

namespace {

// A window manager that follows the desktop conventions names itself on the root window.
bool ManagerRuns(Display* display) {
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const bool managed = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &items, &after, &data) == Success &&
                       type == XA_WINDOW && items == 1;
  if (data) XFree(data);
  return managed;
}

}  // namespace

bool WindowManaged(SDL_Window* window) {
  SDL_SysWMinfo info;
  return !WindowInfoOn(window, SDL_SYSWM_X11, info) || ManagerRuns(info.info.x11.display);
}

void MarkFullScreenWithoutWindowManager(SDL_Window* window, bool fullScreen) {
  SDL_SysWMinfo info;
  if (!WindowInfoOn(window, SDL_SYSWM_X11, info)) return;
  Display* display = info.info.x11.display;
  if (ManagerRuns(display)) return;
  const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
  if (fullScreen) {
    Atom fullScreenState = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    XChangeProperty(display, info.info.x11.window, state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&fullScreenState), 1);
    XFlush(display);
    return;
  }
  XDeleteProperty(display, info.info.x11.window, state);
  XSync(display, False);
  SDL_PumpEvents();
}

// X11 lets a window take another visual's pixels only by a new window, which SDL makes itself.
bool PixelFormatFixedAtCreation() { return false; }

// SDL's warp is one XWarpPointer, reported by the server as a motion.
bool PlainWarps() { return false; }

bool PadsBeforeVideo() { return true; }

// X11 has no per-program scale: the window is the display's size in pixels.
int WindowScale() { return 1; }
