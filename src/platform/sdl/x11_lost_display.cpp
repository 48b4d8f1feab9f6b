// x11_lost_display.cpp -- one line and exit 1 when the X server goes away under the program.
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>

#include "platform/sdl/x11_support.h"

namespace {

// Xlib cannot go on after an I/O error, so no destructors, no atexit handlers. Where the server
// is gone, so are the windows and the display mode. Where only our connection was cut (xkill),
// the server and the program's 320 x 240 mode survive: the mode guardian, on a connection of its
// own, sees the program end and puts the desktop's mode back.
int OnLostDisplay(Display* display) {
  std::fprintf(stderr, "vestigon: lost the display %s\n", DisplayString(display));
  _exit(1);
}

}  // namespace

void X11EndOnLostDisplay() { XSetIOErrorHandler(OnLostDisplay); }
