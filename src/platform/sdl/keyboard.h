// keyboard.h -- the desktop's keyboard: SDL's key reports by place for the input layer, the
// window system's own word on the keys at the focus, and the keys that switch full screen.
#pragma once

#include "platform/input/game_input.h"
#include "platform/sdl/system.h"

struct SDL_KeyboardEvent;
struct SDL_SysWMmsg;
struct SDL_Window;

class SdlKeyboard {
 public:
  explicit SdlKeyboard(GameInput& input) : input_(input) {}

  // Keys already down now are no presses of ours: when the display opens (also before SDL
  // reports the focus), and when the focus comes with no snapshot of the keyboard at that moment.
  void ReadKeysDown(SDL_Window* window);
  // A key down or up. True for a press of Alt+Enter or F11, which switch full screen.
  bool Key(const SDL_KeyboardEvent& key);
  // One of the window system's own messages.
  void SystemMessage(const SDL_SysWMmsg& msg);

 private:
  GameInput& input_;
  FocusKeymap focusKeymap_;
};
