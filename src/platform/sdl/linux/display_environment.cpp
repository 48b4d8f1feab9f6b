// display_environment.cpp -- the display variables on Linux, where X11 and Wayland may both be.
#include <SDL.h>

#include "platform/sdl/driver_choice.h"

DisplayEnvironment ReadDisplayEnvironment() {
  return {SDL_getenv("SDL_VIDEODRIVER"), SDL_getenv("DISPLAY"), SDL_getenv("WAYLAND_DISPLAY"),
          SDL_getenv("XDG_RUNTIME_DIR")};
}
