// web_keys.h -- the browser's key names as the game's key codes.
#pragma once

#include <cstdint>

// `key` is the event's key value (what the key types, as the desktop reads key codes, not
// positions): one character folded to upper case gives its code, "Escape" gives Keys::Escape;
// anything else is -1.
int32_t GameKeyOf(const char* key);
