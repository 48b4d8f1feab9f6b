// driver_choice.h -- which video driver SDL is to bring up, chosen from the environment alone.
#pragma once

#include <string>

// The four variables the choice reads; nullptr for one that is not set.
struct DisplayEnvironment {
  const char* videoDriver = nullptr;     // SDL_VIDEODRIVER
  const char* x11Display = nullptr;      // DISPLAY
  const char* waylandDisplay = nullptr;  // WAYLAND_DISPLAY
  const char* runtimeDir = nullptr;      // XDG_RUNTIME_DIR
};

// The variables as this system has them. On Windows SDL's own driver is the one, whatever
// DISPLAY or WAYLAND_DISPLAY say (Wine passes them through): videoDriver is "windows" unless
// SDL_VIDEODRIVER names another, and the display variables are left out.
DisplayEnvironment ReadDisplayEnvironment();

// One driver: were SDL to probe further drivers, their libraries would print failures of their
// own, and with no window system at all it would fall back to drawing into memory, which nobody
// sees. A variable set but empty counts as not set.
struct DriverChoice {
  std::string driver;   // "x11" or "wayland"; empty: the one SDL_VIDEODRIVER names, SDL reads it
  std::string refusal;  // not empty: no driver can work, and this line says why
};

DriverChoice ChooseDriver(const DisplayEnvironment& env);

// The line for a driver chosen above that could not connect; `error` is SDL's reason.
std::string ConnectFailure(const DisplayEnvironment& env, const char* error);
