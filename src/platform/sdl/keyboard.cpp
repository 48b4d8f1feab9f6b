// keyboard.cpp -- the desktop's keyboard, fed to the input layer by place.
#include "platform/sdl/keyboard.h"

#include <SDL.h>

#include "platform/sdl/keys.h"

namespace {

// Alt+Enter (either Enter) or F11, as players know them from other games and the browser.
bool TogglesFullScreen(SDL_Keycode key, uint16_t mod) {
  return key == SDLK_F11 || ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && (mod & KMOD_ALT) != 0);
}

}  // namespace

void SdlKeyboard::ReadKeysDown(SDL_Window* window) {
  KeySet down{};
  KeysDownNow(window, down);
  input_.keys.KeysDown(down);
}

bool SdlKeyboard::Key(const SDL_KeyboardEvent& key) {
  const KeyPlace place = PlaceOf(key.keysym.scancode);
  const int32_t game = GameKeyOf(key.keysym.scancode, key.keysym.sym);
  if (key.type == SDL_KEYUP) {
    input_.keys.Up(place, game);
    return false;
  }
  input_.keys.Down(place, game, key.repeat != 0, key.windowID != 0);
  return key.repeat == 0 && TogglesFullScreen(key.keysym.sym, key.keysym.mod);
}

void SdlKeyboard::SystemMessage(const SDL_SysWMmsg& msg) {
  // Taken at once: key releases reported before SDL's late focus report clear it key by key.
  KeySet down{};
  if (focusKeymap_.Take(msg, down)) input_.keys.SnapshotAtFocus(down);
  if (const int32_t key = KeyAlreadyDown(msg); key >= 0) input_.keys.AlreadyDown(key);
}
