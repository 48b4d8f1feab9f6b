// wayland_lost_display_null.cpp -- no Wayland where the program is built for Windows.
#include "platform/sdl/wayland_lost_display.h"

void WaylandLostDisplay::Watch(SDL_Window*) {}

void WaylandLostDisplay::EndIfLost() const {}
