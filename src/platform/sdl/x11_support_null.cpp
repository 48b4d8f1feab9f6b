// x11_support_null.cpp -- the X11 parts where the program is built without X11.
#include "platform/sdl/x11_support.h"

void X11SetErrorPolicy() {}

void X11OwnWindow(SDL_Window*) {}

int X11WaitForInput(SDL_Window*, int) { return -1; }

void X11EndOnLostDisplay() {}

void X11WatchFocus() {}

void X11KeysDown(SDL_Window*, KeySet& down) { down.fill(false); }

bool X11ServerIsXwayland(SDL_Window*) { return false; }

void X11MarkFullScreenWithoutWindowManager(SDL_Window*) {}

bool X11FocusKeymap::Take(const SDL_SysWMmsg&, KeySet&) { return false; }
