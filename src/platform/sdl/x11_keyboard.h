// x11_keyboard.h -- which keys are down, read from the X server (built only with X11).
#pragma once

#include <array>

#include "platform/sdl/keys.h"

struct SDL_SysWMmsg;

// Sets down[game code] for every key of the table that is down on the keyboard now;
// leaves `down` all false when `window` is not on X11.
void X11KeysDown(SDL_Window* window, std::array<bool, kKeyCodeCount>& down);

// The keys that were down at the very moment the window got the focus. The server follows
// every FocusIn with a snapshot of the keyboard (KeymapNotify); SDL reports the focus later,
// and a key read then may have been pressed since. Fed SDL's window-system events in order.
class X11FocusKeymap {
 public:
  // True when `msg` was the snapshot after a FocusIn; then `down` holds it.
  bool Take(const SDL_SysWMmsg& msg, std::array<bool, kKeyCodeCount>& down);

 private:
  bool afterFocusIn_ = false;
};
