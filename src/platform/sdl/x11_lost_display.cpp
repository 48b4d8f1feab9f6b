// x11_lost_display.cpp -- one line and exit 1 when the X server goes away under the program.
#include "platform/sdl/x11_lost_display.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>

namespace {

// Xlib cannot go on after an I/O error. Nothing is left to put back either: the server that
// held the windows and the display mode is gone. So no destructors, no atexit handlers.
int OnLostDisplay(Display* display) {
  std::fprintf(stderr, "vestigon: lost the display %s\n", DisplayString(display));
  _exit(1);
}

}  // namespace

void X11EndOnLostDisplay() { XSetIOErrorHandler(OnLostDisplay); }
