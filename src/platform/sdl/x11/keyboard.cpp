// keyboard.cpp -- the keyboard read through Xlib: SDL's own key state knows nothing of keys
// pressed while another window had the focus.

#include "platform/sdl/keys.h"
#include "platform/sdl/system.h"
#include "platform/sdl/window_info.h"

namespace {

// `keymap` is the server's bit vector of keycodes, as XQueryKeymap and KeymapNotify give it.
void DownIn(Display* display, const char* keymap, KeySet& down) {
  for (const KeyRow& row : kKeyTable) {
    const KeyCode code = XKeysymToKeycode(display, row.keysym);
    down[static_cast<size_t>(row.game)] = code != 0 && (keymap[code / 8] & (1 << (code % 8))) != 0;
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
