// system.cpp -- the window system's parts where the program is built without X11 or Windows.
#include "platform/sdl/system.h"

void SetErrorPolicy() {}

void NoteOwnWindow(SDL_Window*) {}

int WaitForInput(SDL_Window*, int) { return -1; }

void EndOnLostDisplay() {}

void WatchFocus() {}

// Overwrites the whole set, so no key the caller had in it still counts as down.
void KeysDownNow(SDL_Window*, KeySet& down) { down.fill(false); }

bool ServerIsXwayland(SDL_Window*) { return false; }

bool DesktopIsXwayland() { return false; }

void MarkFullScreenWithoutWindowManager(SDL_Window*, bool) {}

// False makes OpenDisplay ask for an OpenGL window without the hidden-window probe; MakePresenter
// may still settle on the surface.
bool PixelFormatFixedAtCreation() { return false; }

bool PlainWarps() { return false; }

bool PadsBeforeVideo() { return true; }

int WindowScale() { return 1; }

int32_t KeyAlreadyDown(const SDL_SysWMmsg&) { return -1; }

bool FocusKeymap::Take(const SDL_SysWMmsg&, KeySet&) { return false; }

// Never true, so Handle never calls Crossed and no motion is dropped as a crossing's.
bool PointerCrossed(const SDL_SysWMmsg&) { return false; }

bool WindowManaged(SDL_Window*) { return true; }
