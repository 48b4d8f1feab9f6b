// lost_display.h -- one line and exit 1 when the Wayland compositor goes away under the program.
#pragma once

struct SDL_Window;

// Watches the Wayland connection `window` is shown through; does nothing where it is not on Wayland.
class WaylandLostDisplay {
 public:
  void Watch(SDL_Window* window);
  // After SDL has read the connection: a broken one ends the process at once,
  // "vestigon: lost the display NAME", exit 1.
  void EndIfLost() const;

 private:
  void* display_ = nullptr;  // the connection, a struct wl_display
  int (*error_)(void*) = nullptr;
};
