// wait.cpp -- the tick's wait for input on the X connection itself.
#include <X11/Xlib.h>
#include <poll.h>

#include "platform/sdl/system.h"
#include "platform/sdl/window_info.h"

int WaitForInput(SDL_Window* window, int timeoutMs) {
  SDL_SysWMinfo info;
  if (!WindowInfoOn(window, SDL_SYSWM_X11, info)) return -1;
  Display* display = info.info.x11.display;
  XFlush(display);  // what the frame asked of the server goes out before we sleep
  // Events Xlib has already read (during a round trip) are no longer on the socket.
  if (XEventsQueued(display, QueuedAlready) > 0) return 1;
  pollfd connection{ConnectionNumber(display), POLLIN, 0};
  // A signal (EINTR) counts as input: the ending signals are read with the events.
  return poll(&connection, 1, timeoutMs) == 0 ? 0 : 1;
}
