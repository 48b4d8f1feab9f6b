// main.cpp -- the desktop program: the one start-up and frame loop on the SDL backend.
#include <cstdint>
#include <ctime>

#include "app/program.h"
#include "platform/random.h"
#include "platform/sdl/lifetime.h"
#include "platform/sdl/sdl_platform.h"

int main() {
  OpenClosedStandardStreams();   // before any library opens a connection that could take 1 or 2
  SdlPlatform sdl;               // brings SDL up; its destructor shuts it down on every path
  if (!sdl.Started()) return 1;  // no display at all; it has said why on stderr
  Platform platform = sdl.platform();
  Random random(static_cast<uint32_t>(std::time(nullptr)));  // the cells' colours differ per run
  return RunProgram(platform, random);  // question, display, frames until Escape or close
}
