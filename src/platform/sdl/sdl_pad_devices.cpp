// sdl_pad_devices.cpp -- SDL's game controllers as GamePads' devices.
#include "platform/sdl/sdl_pad_devices.h"

#include <SDL.h>

#include <algorithm>

namespace {

// SDL's axes run from -32768 to 32767: 32767 gives 1.0, while -32768 gives about -1.00003, which
// the clamp brings back to -1.0.
float Axis(SDL_GameController* pad, SDL_GameControllerAxis axis) {
  return std::clamp(static_cast<float>(SDL_GameControllerGetAxis(pad, axis)) / 32767.0f, -1.0f, 1.0f);
}

bool Button(SDL_GameController* pad, SDL_GameControllerButton button) {
  return SDL_GameControllerGetButton(pad, button) != 0;
}

}  // namespace

// Takes a device index, which can shift as pads come and go, and returns the instance id that
// Close and Read look the pad up by; -1 where SDL cannot open it.
int32_t SdlPadDevices::Open(int32_t deviceIndex) {
  SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
  return pad != nullptr ? SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) : -1;
}

void SdlPadDevices::Close(int32_t id) {
  if (SDL_GameController* pad = SDL_GameControllerFromInstanceID(id)) SDL_GameControllerClose(pad);
}

// Read reports the state SDL last took in, so this has to run before it.
void SdlPadDevices::Update() { SDL_GameControllerUpdate(); }

PadReading SdlPadDevices::Read(int32_t id) {
  PadReading r;
  SDL_GameController* pad = SDL_GameControllerFromInstanceID(id);
  // An id with no open pad gives the reading as constructed.
  if (pad == nullptr) return r;
  r.leftX = Axis(pad, SDL_CONTROLLER_AXIS_LEFTX);
  r.leftY = Axis(pad, SDL_CONTROLLER_AXIS_LEFTY);
  r.rightX = Axis(pad, SDL_CONTROLLER_AXIS_RIGHTX);
  r.rightY = Axis(pad, SDL_CONTROLLER_AXIS_RIGHTY);
  r.up = Button(pad, SDL_CONTROLLER_BUTTON_DPAD_UP);
  r.down = Button(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  r.left = Button(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
  r.right = Button(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  r.back = Button(pad, SDL_CONTROLLER_BUTTON_BACK);
  return r;
}
