// x11_keyboard.cpp -- the keyboard read through Xlib: SDL's own key state knows nothing of keys
// pressed while another window had the focus.
#include "platform/sdl/x11_keyboard.h"

#include <SDL_syswm.h>

void X11KeysDown(SDL_Window* window, std::array<bool, kKeyCodeCount>& down) {
  down.fill(false);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  char keymap[32];
  XQueryKeymap(info.info.x11.display, keymap);
  for (const KeyRow& row : kKeyTable) {
    const KeyCode code = XKeysymToKeycode(info.info.x11.display, row.keysym);
    down[static_cast<size_t>(row.game)] = code != 0 && (keymap[code / 8] & (1 << (code % 8))) != 0;
  }
}
