// crossing.cpp -- the pointer crossing a window's edge on X11, which SDL also reports as a motion.
#include "platform/sdl/system.h"
#include "platform/sdl/window_info.h"

bool PointerCrossed(const SDL_SysWMmsg& msg) {
  if (msg.subsystem != SDL_SYSWM_X11) return false;
  const int type = msg.msg.x11.event.type;
  return type == EnterNotify || type == LeaveNotify;
}
