// game_pads.cpp -- SDL's game controllers read as one pad.
#include "platform/sdl/game_pads.h"

#include <algorithm>

namespace {

// Keeps a list of open controllers and folds their states into one reading. Handle adds and drops
// pads as SDL's device events come, Read polls the listed ones afresh at each call, and Close
// releases them all.
float Axis(SDL_GameController* pad, SDL_GameControllerAxis axis) {
  // SDL's range is lopsided: -32768 / 32767 falls just below -1, so the clamp brings it back to
  // -1.
  return std::clamp(static_cast<float>(SDL_GameControllerGetAxis(pad, axis)) / 32767.0f, -1.0f, 1.0f);
}

bool Button(SDL_GameController* pad, SDL_GameControllerButton button) {
  return SDL_GameControllerGetButton(pad, button) != 0;
}

SDL_JoystickID IdOf(SDL_GameController* pad) { return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)); }

}  // namespace

bool GamePads::Handle(const SDL_Event& event) {
  if (event.type == SDL_CONTROLLERDEVICEADDED) {
    SDL_GameController* pad = SDL_GameControllerOpen(event.cdevice.which);  // a device index
    // A pad already in the list is not added again, so Read merges it once.
    if (pad != nullptr && std::find(open_.begin(), open_.end(), pad) == open_.end()) open_.push_back(pad);
    return false;
  }
  if (event.type != SDL_CONTROLLERDEVICEREMOVED) return false;
  // A removal carries an instance id, not the device index an addition carries, so it is compared
  // with each open pad's id.
  const auto gone = std::find_if(open_.begin(), open_.end(),
                                 [&](SDL_GameController* pad) { return IdOf(pad) == event.cdevice.which; });
  if (gone == open_.end()) return false;
  SDL_GameControllerClose(*gone);
  open_.erase(gone);
  return true;
}

bool GamePads::Read(PadReading& reading) const {
  // Starts from a default reading, which is what the caller gets when no pad is open.
  reading = PadReading{};
  for (SDL_GameController* pad : open_) {
    PadReading one;
    one.leftX = Axis(pad, SDL_CONTROLLER_AXIS_LEFTX);
    one.leftY = Axis(pad, SDL_CONTROLLER_AXIS_LEFTY);
    one.rightX = Axis(pad, SDL_CONTROLLER_AXIS_RIGHTX);
    one.rightY = Axis(pad, SDL_CONTROLLER_AXIS_RIGHTY);
    one.up = Button(pad, SDL_CONTROLLER_BUTTON_DPAD_UP);
    one.down = Button(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    one.left = Button(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    one.right = Button(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    one.back = Button(pad, SDL_CONTROLLER_BUTTON_BACK);
    reading = Merge(reading, one);
  }
  return !open_.empty();
}

void GamePads::Close() {
  for (SDL_GameController* pad : open_) SDL_GameControllerClose(pad);
  // Emptied so that the destructor's own Close finds nothing to close twice.
  open_.clear();
}
