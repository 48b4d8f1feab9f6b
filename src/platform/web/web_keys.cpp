// web_keys.cpp -- the browser's key names as the game's key codes.
#include "platform/web/web_keys.h"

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
