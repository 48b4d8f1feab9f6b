// errors.cpp -- what X's errors do to the program: a lost server ends it with one line, an
// error about a window of ours that is already gone does nothing.
#include <X11/Xlib.h>
#include <unistd.h>

#include <array>
#include <cstdio>

#include "platform/sdl/system.h"
#include "platform/sdl/window_info.h"

namespace {

XErrorHandler replaced = nullptr;
// The windows the program has shown; it makes one or two in its life.
std::array<Window, 4> ours{};
size_t oursCount = 0;

bool IsOurs(XID resource) {
  for (size_t i = 0; i < oursCount; ++i) {
    if (ours[i] == resource) return true;
  }
  return false;
}

// A request that names a window of ours after it was destroyed (on another connection, which X
// may serve first) changes nothing on the screen.
int OnError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && IsOurs(error->resourceid)) return 0;
  return replaced ? replaced(display, error) : 0;
}

// Xlib cannot go on after an I/O error, so no destructors, no atexit handlers. Where the server
// is gone, so are the windows and the display mode. Where only our connection was cut (xkill),
// the server and the program's 320 x 240 mode survive: the mode guardian, on a connection of its
// own, sees the program end and puts the desktop's mode back.
int OnLostDisplay(Display* display) {
  std::fprintf(stderr, "vestigon: lost the display %s\n", DisplayString(display));
  _exit(1);
}

}  // namespace

void SetErrorPolicy() {
  static bool set = false;
  if (set) return;
  set = true;
  replaced = XSetErrorHandler(OnError);
}

void NoteOwnWindow(SDL_Window* window) {
  SDL_SysWMinfo info;
  if (!WindowInfoOn(window, SDL_SYSWM_X11, info)) return;
  if (IsOurs(info.info.x11.window) || oursCount == ours.size()) return;
  ours[oursCount++] = info.info.x11.window;
}

void EndOnLostDisplay() { XSetIOErrorHandler(OnLostDisplay); }
