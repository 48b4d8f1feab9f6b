// startup.cpp -- SDL brought up: hints, the one video driver the environment calls for, connect retries.
#include "platform/sdl/startup.h"

#include <SDL.h>

#include "platform/sdl/driver_choice.h"
#include "platform/sdl/failure.h"
#include "platform/sdl/system.h"

namespace {

// One reverse-DNS id names the program to desktops: docks and task bars find the icon through
// the window's class.
constexpr const char* kAppId = VESTIGON_APP_ID;
// A window system briefly refuses connections under many concurrent ones (EAGAIN): this many
// more tries, this far apart, before giving up.
constexpr int kConnectRetries = 4;
constexpr Uint32 kConnectRetryMs = 50;

void SetHints() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "1");
  // Relative motion in window pixels: converted to display pixels by the pointer, in whole
  // numbers (SDL's own scaling carries a fractional remainder, so a move back missed a pixel).
  SDL_SetHint(SDL_HINT_MOUSE_RELATIVE_SCALING, "0");
  // SDL 3 (under sdl2-compat) would turn our warps of the hidden pointer to the centre into a
  // relative mode of its own, so the pointer never came back; SDL 2 ignores the name.
  SDL_SetHint("SDL_MOUSE_EMULATE_WARP_WITH_RELATIVE", "0");
  // sdl2-compat has SDL 3 size Wayland windows in the output's pixels, as SDL starts (so only an
  // override holds): on an output of scale 2 the window came out half as large and full screen
  // was scaled in pixels. SDL 2 sizes them in the desktop's units, as here, and ignores the name.
  SDL_SetHintWithPriority("SDL_VIDEO_WAYLAND_SCALE_TO_DISPLAY", "0", SDL_HINT_OVERRIDE);
  // The pads are brought up to date once a tick, as they are read (GamePads::Read): SDL's event
  // pump, which every input query runs, need not pump them too.
  SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
  // A class the user has set stays.
  SDL_setenv("SDL_VIDEO_X11_WMCLASS", kAppId, 0);
  SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", kAppId, 0);
}

// Game pads are a choice, not a need: without them the keys and the mouse work as ever.
void StartPads() {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) SDL_ClearError();
}

}  // namespace

bool StartVideo() {
  SetHints();
  if (PadsBeforeVideo()) StartPads();
  const DisplayEnvironment env = ReadDisplayEnvironment();
  const DriverChoice choice = ChooseDriver(env);
  if (!choice.refusal.empty()) {
    SayFailure(choice.refusal);
    return false;
  }
  if (!choice.driver.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, choice.driver.c_str());
  bool up = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
  for (int retry = 0; !up && retry < kConnectRetries; ++retry) {
    SDL_Delay(kConnectRetryMs);
    up = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
  }
  if (!up) {
    SayFailure(ConnectFailure(env, SDL_GetError()));
    return false;
  }
  // sdl2-compat makes SDL 3 wait after each window operation until the window manager has
  // carried it out (set as it starts up, so set again here); full screen then waited seconds
  // where none runs. SDL 2 never waited.
  SDL_SetHint("SDL_VIDEO_SYNC_WINDOW_OPERATIONS", "0");
  if (!PadsBeforeVideo()) StartPads();
  return true;
}

bool OnX11() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && SDL_strcmp(driver, "x11") == 0;
}
