// x11_support.h -- what only X11 offers: the keyboard read from the server, X's errors, the wait
// on the connection, Xwayland.
#pragma once

#include "platform/sdl/keyboard_state.h"

struct SDL_SysWMmsg;
struct SDL_Window;

// Where the program is built without X11 these do nothing and report nothing (x11_support_null.cpp).

// One X error policy for the whole process. Call before SDL starts its video: SDL puts back the
// handler it found then just before it closes its connections, which is where a late error is
// read. An error about one of our windows that is already gone is harmless and ignored; every
// other goes to the handler this one replaced (Xlib's prints it and ends the process).
void X11SetErrorPolicy();

// `window` is one of ours (see X11SetErrorPolicy).
void X11OwnWindow(SDL_Window* window);

// Waits on `window`'s X connection until input comes (1) or `timeoutMs` passes (0); -1 when
// `window` is not on X11. SDL's own wait has every input that comes during it send a wake-up to
// the window over a second connection; one sent just before the window is destroyed fails there
// (BadWindow) as SDL closes that connection at exit.
int X11WaitForInput(SDL_Window* window, int timeoutMs);

// From now on a broken X connection ends the process at once: "vestigon: lost the display :N",
// exit 1. Call after SDL has set up its X11 video driver, which installs a handler of its own.
void X11EndOnLostDisplay();

// From now on SDL passes on the window system's events, for X11FocusKeymap.
void X11WatchFocus();

// Sets down[game code] for every key the backend knows that is down on the keyboard now; all
// false when `window` is not on X11.
void X11KeysDown(SDL_Window* window, KeySet& down);

// True when `window` is on X11 and its server announces the XWAYLAND extension (newer Xwayland
// servers do; older ones are known by their output names instead).
bool X11ServerIsXwayland(SDL_Window* window);

// Where no window manager runs, states our full-screen `window` as full screen, as a window
// manager would on the request: SDL 3 waits for that before it keeps the display mode it set,
// and gives the mode back after some seconds without it. Call before showing the window.
void X11MarkFullScreenWithoutWindowManager(SDL_Window* window);

// The keys that were down at the very moment the window got the focus. The server follows
// every FocusIn with a snapshot of the keyboard (KeymapNotify); SDL reports the focus later,
// and a key read then may have been pressed since. Fed SDL's window-system events in order.
class X11FocusKeymap {
 public:
  // True when `msg` was the snapshot after a FocusIn; then `down` holds it.
  bool Take(const SDL_SysWMmsg& msg, KeySet& down);

 private:
  bool afterFocusIn_ = false;
};
