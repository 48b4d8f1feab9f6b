// display_environment.cpp -- the display variables on Windows: SDL's own driver.
#include <SDL.h>

#include "platform/sdl/driver_choice.h"

DisplayEnvironment ReadDisplayEnvironment() {
  const char* named = SDL_getenv("SDL_VIDEODRIVER");
  return {named && *named ? named : "windows", nullptr, nullptr, nullptr};
}
