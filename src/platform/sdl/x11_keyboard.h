// x11_keyboard.h -- which keys are down right now, read from the X server (built only with X11).
#pragma once

#include <array>

#include "platform/sdl/keys.h"

// Sets down[game code] for every key of the table that is down on the keyboard now;
// leaves `down` all false when `window` is not on X11.
void X11KeysDown(SDL_Window* window, std::array<bool, kKeyCodeCount>& down);
