// driver_choice.cpp -- the video driver chosen from the environment alone.
#include "platform/sdl/driver_choice.h"

namespace {

constexpr const char* kProgram = "vestigon: ";

bool Set(const char* value) { return value && *value; }

}  // namespace

DriverChoice ChooseDriver(const DisplayEnvironment& env) {
  if (Set(env.videoDriver)) return {};
  const bool x11 = Set(env.x11Display);
  const bool wayland = Set(env.waylandDisplay);
  if (!x11 && !wayland) {
    return {"", std::string(kProgram) + "cannot open a display: neither DISPLAY nor WAYLAND_DISPLAY is set"};
  }
  // libwayland says this in a line of its own, before failing; a socket's full path needs no directory.
  if (!x11 && env.waylandDisplay[0] != '/' && !Set(env.runtimeDir)) {
    return {"", std::string(kProgram) + "cannot open the display " + env.waylandDisplay +
                    ": XDG_RUNTIME_DIR is not set"};
  }
  return {x11 ? "x11" : "wayland", ""};
}

std::string ConnectFailure(const DisplayEnvironment& env, const char* error) {
  if (Set(env.videoDriver)) return std::string(kProgram) + "cannot open a display: " + (error ? error : "");
  return std::string(kProgram) + "cannot open the display " +
         (Set(env.x11Display) ? env.x11Display : Set(env.waylandDisplay) ? env.waylandDisplay : "");
}
