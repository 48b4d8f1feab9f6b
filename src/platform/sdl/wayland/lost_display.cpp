// lost_display.cpp -- one line and exit 1 when the Wayland compositor goes away under the program.
#include "platform/sdl/lost_display.h"
#include "platform/sdl/window_info.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>

void WaylandLostDisplay::Watch(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
  SDL_SysWMinfo info;
  if (!WindowInfoOn(window, SDL_SYSWM_WAYLAND, info)) return;
  // SDL loaded the client library itself; asking for the loaded one adds no dependency of ours.
  void* library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_NOLOAD);
  if (!library) return;
  error_ = reinterpret_cast<int (*)(void*)>(dlsym(library, "wl_display_get_error"));
  display_ = error_ ? info.info.wl.display : nullptr;
  // SDL 3 (under sdl2-compat) logs a lost connection as a video error before the program's own
  // line comes; SDL 2 logs nothing there. The one line says it, so SDL's video errors stay unsaid.
  if (display_) SDL_LogSetPriority(SDL_LOG_CATEGORY_VIDEO, SDL_LOG_PRIORITY_CRITICAL);
#else
  (void)window;
#endif
}

void WaylandLostDisplay::EndIfLost() const {
  if (!display_ || error_(display_) == 0) return;
  // SDL would go on reading a dead connection, or end as if closed. Nothing is left to put
  // back: the compositor that held the window is gone. So no destructors, no atexit handlers.
  const char* name = SDL_getenv("WAYLAND_DISPLAY");
  std::fprintf(stderr, "vestigon: lost the display %s\n", name && *name ? name : "wayland-0");
  _exit(1);
}
