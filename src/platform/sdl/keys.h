// keys.h -- the keys the desktop backend knows: SDL keycode, the game's code and the X keysym;
// the walking keys' places as SDL's scancodes.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>

#include "platform/platform.h"
#include "platform/input/key_places.h"

// Keycodes: the game names a key by what it types (W is the key that types W on any layout).
struct KeyRow {
  SDL_Keycode sdl;
  int32_t game;       // virtual-key code
  uint32_t keysym;    // X11 keysym, for reading the keyboard directly
};

inline constexpr std::array<KeyRow, 45> kKeyTable = [] {
  std::array<KeyRow, 45> rows{};
  size_t n = 0;
  // Letters and digits: the game codes are the upper-case ASCII, X's keysyms the lower-case.
  for (int32_t i = 0; i < 26; ++i) rows[n++] = {SDLK_a + i, 'A' + i, static_cast<uint32_t>('a' + i)};
  for (int32_t i = 0; i < 10; ++i) rows[n++] = {SDLK_0 + i, '0' + i, static_cast<uint32_t>('0' + i)};
  const KeyRow named[] = {
      {SDLK_ESCAPE, Keys::Escape, 0xff1b},
      {SDLK_BACKSPACE, 8, 0xff08},
      {SDLK_TAB, 9, 0xff09},
      {SDLK_RETURN, 13, 0xff0d},
      {SDLK_SPACE, 32, 0x0020},
      {SDLK_LEFT, 37, 0xff51},
      {SDLK_UP, 38, 0xff52},
      {SDLK_RIGHT, 39, 0xff53},
      {SDLK_DOWN, 40, 0xff54},
  };
  for (const KeyRow& row : named) rows[n++] = row;
  return rows;
}();

// The walking keys' places (kWalkingPlaces) as SDL names them.
inline SDL_Scancode ScancodeOf(const WalkingPlace& place) { return static_cast<SDL_Scancode>(place.usage); }
inline KeyPlace PlaceOf(SDL_Scancode code) { return KeyPlace::Numbered(static_cast<int32_t>(code)); }

// The game's code for an SDL keycode, or -1.
inline int32_t GameKeyOf(SDL_Keycode key) {
  for (const KeyRow& row : kKeyTable)
    if (row.sdl == key) return row.game;
  return -1;
}

// The game's code for a key at `place` typing `key`: a walking key's place wins over what it types.
inline int32_t GameKeyOf(SDL_Scancode place, SDL_Keycode key) { return GameKeyAt(PlaceOf(place), GameKeyOf(key)); }
