// x11_xwayland.h -- whether the X server is Xwayland, asked through Xlib (built only with X11).
#pragma once

struct SDL_Window;

// True when `window` is on X11 and its server announces the XWAYLAND extension (newer
// Xwayland servers do; older ones are known by their output names instead).
bool X11ServerIsXwayland(SDL_Window* window);
