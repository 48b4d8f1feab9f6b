// lost_display.cpp -- no Wayland connection to watch where the program is built for Windows.
#include "platform/sdl/lost_display.h"

void WaylandLostDisplay::Watch(SDL_Window*) {}

void WaylandLostDisplay::EndIfLost() const {}
