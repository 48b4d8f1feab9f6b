// keyboard.cpp -- the keyboard read through Xlib: SDL's own key state knows nothing of keys
// pressed while another window had the focus.

#include <X11/XKBlib.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/sdl/keys.h"
#include "platform/sdl/system.h"
#include "platform/sdl/window_info.h"

namespace {

bool IsDown(const char* keymap, KeyCode code) { return code != 0 && (keymap[code / 8] & (1 << (code % 8))) != 0; }

// The keycodes at the walking keys' places (kWalkingPlaces), by their names in the server's
// keyboard description; 0 where it names none so.
std::array<KeyCode, kWalkingPlaces.size()> PlaceCodes(Display* display) {
  std::array<KeyCode, kWalkingPlaces.size()> codes{};
  XkbDescPtr keyboard = XkbGetMap(display, 0, XkbUseCoreKbd);
  if (keyboard == nullptr) return codes;
  if (XkbGetNames(display, XkbKeyNamesMask, keyboard) == Success && keyboard->names != nullptr &&
      keyboard->names->keys != nullptr) {
    for (int code = keyboard->min_key_code; code <= keyboard->max_key_code; ++code) {
      const char* name = keyboard->names->keys[code].name;  // four letters, not terminated
      for (size_t i = 0; i < kWalkingPlaces.size(); ++i) {
        if (std::strncmp(name, kWalkingPlaces[i].xkbName, XkbKeyNameLength) == 0) codes[i] = static_cast<KeyCode>(code);
      }
    }
  }
  XkbFreeKeyboard(keyboard, 0, True);
  return codes;
}

// `keymap` is the server's bit vector of keycodes, as XQueryKeymap and KeymapNotify give it. A
// key at a walking key's place counts as that, whatever it types.
void DownIn(Display* display, const char* keymap, KeySet& down) {
  const auto places = PlaceCodes(display);
  for (size_t i = 0; i < kWalkingPlaces.size(); ++i) down[static_cast<size_t>(kWalkingPlaces[i].game)] = IsDown(keymap, places[i]);
  for (const KeyRow& row : kKeyTable) {
    const KeyCode code = XKeysymToKeycode(display, row.keysym);
    if (std::find(places.begin(), places.end(), code) != places.end()) continue;
    if (IsDown(keymap, code)) down[static_cast<size_t>(row.game)] = true;
  }
}

}  // namespace

void WatchFocus() { SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE); }

void KeysDownNow(SDL_Window* window, KeySet& down) {
  down.fill(false);
  SDL_SysWMinfo info;
  if (!WindowInfoOn(window, SDL_SYSWM_X11, info)) return;
  char keymap[32];
  XQueryKeymap(info.info.x11.display, keymap);
  DownIn(info.info.x11.display, keymap, down);
}

// X reports auto-repeat as such; SDL 2 tells it apart on X11.
int32_t KeyAlreadyDown(const SDL_SysWMmsg&) { return -1; }

bool FocusKeymap::Take(const SDL_SysWMmsg& msg, KeySet& down) {
  if (msg.subsystem != SDL_SYSWM_X11) return false;
  const XEvent& event = msg.msg.x11.event;
  // The snapshot comes right after the FocusIn (or an EnterNotify, whose is not wanted).
  const bool snapshot = afterFocusIn_ && event.type == KeymapNotify;
  afterFocusIn_ = event.type == FocusIn;
  if (!snapshot) return false;
  down.fill(false);
  DownIn(event.xkeymap.display, event.xkeymap.key_vector, down);
  return true;
}
