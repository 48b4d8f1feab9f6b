// seat_watch.cpp -- no Wayland seat to watch where the program is built for Windows.
#include "platform/sdl/seat_watch.h"

void WaylandSeatWatch::Watch(SDL_Window*) {}

bool WaylandSeatWatch::TakePointerCame() { return false; }

void WaylandSeatWatch::Capabilities(void*, unsigned) {}
