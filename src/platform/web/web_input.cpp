// web_input.cpp -- the browser's input reports as the game's keys, its CSS pixels as device pixels.
#include "platform/web/web_input.h"

#include <cmath>
#include <cstring>

#include "platform/platform.h"

int32_t GameKeyOf(const char* key) {
  if (std::strcmp(key, "Escape") == 0) return Keys::Escape;
  const auto c = static_cast<unsigned char>(key[0]);
  // One ASCII character; a longer name ("Shift", "ArrowUp") or a non-ASCII one is no game key.
  if (c == 0 || key[1] != 0 || c >= 0x80) return -1;
  if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
  return c;
}

int32_t GameKeyOf(const char* key, const char* code) { return GameKeyAt(KeyPlace::Named(code), GameKeyOf(key)); }

int32_t DevicePixels(double cssPixels, double ratio) { return static_cast<int32_t>(std::round(cssPixels * ratio)); }

bool WebKeyboard::Down(const char* key, const char* code, bool repeat) {
  const int32_t game = GameKeyOf(key, code);
  // A repeat of a key not known as held was held since before the focus: held, but no press.
  keys_.Down(KeyPlace::Named(code), game, repeat, true);
  return game >= 0;
}

bool WebKeyboard::Up(const char* key, const char* code) {
  return keys_.Up(KeyPlace::Named(code), GameKeyOf(key, code)) >= 0;
}

void WebKeyboard::StickPushed(double dx, double dy) {
  constexpr double kDeadZone = 12.0;  // CSS pixels of push that hold no key
  StickHolds(StickKeysOf(dx, dy, kDeadZone));
}
