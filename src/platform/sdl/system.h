// system.h -- what differs between window systems: the keyboard read from the system, its
// errors, the tick's wait, full screen without a window manager. X11 implements it in x11/, one
// file a job, Windows in windows/system.cpp; null/system.cpp does nothing and reports nothing
// where the program is built with neither.
#pragma once

#include <cstdint>

#include "platform/input/keyboard_state.h"

struct SDL_SysWMmsg;
struct SDL_Window;

// One error policy for the whole process. Call before SDL starts its video: on X11 SDL puts back
// the handler it found then just before it closes its connections, which is where a late error
// is read. An error about one of our windows that is already gone is harmless and ignored; every
// other goes to the handler this one replaced (Xlib's prints it and ends the process).
void SetErrorPolicy();

// `window` is one of ours (see SetErrorPolicy).
void NoteOwnWindow(SDL_Window* window);

// Waits until input comes (1) or `timeoutMs` passes (0); -1 where SDL's own wait is to be used.
// On X11 SDL's wait has every input that comes during it send a wake-up to the window over a
// second connection; one sent just before the window is destroyed fails there (BadWindow) as SDL
// closes that connection at exit. So there we wait on the connection itself.
int WaitForInput(SDL_Window* window, int timeoutMs);

// From now on a broken connection to the display server ends the process at once: "vestigon:
// lost the display :N", exit 1. Call after SDL has set up its video driver.
void EndOnLostDisplay();

// From now on SDL passes on the window system's events, for FocusKeymap and KeyAlreadyDown.
void WatchFocus();

// Sets down[game code] for every key the backend knows that is down on the keyboard now, as the
// system (not SDL) knows it: SDL's own state knows nothing of keys pressed while another window
// had the focus. All false where the system cannot tell.
void KeysDownNow(SDL_Window* window, KeySet& down);

// True when `window` is on X11 and its server announces the XWAYLAND extension (newer Xwayland
// servers do; older ones are known by their output names instead).
bool ServerIsXwayland(SDL_Window* window);
// The same for the desktop SDL shows windows on, before any window: its outputs' names, or else
// the server asked once. False where SDL's driver is not X11's.
bool DesktopIsXwayland();

// Where no window manager runs, states our `window` as full screen or not (`fullScreen`), as a
// window manager would on the request: SDL 3 waits for that. Entering, it keeps the display mode
// it set only then (it gives the mode back after some seconds without it): call before showing
// the window. Leaving, it takes a new place and size only then: call once the window is shown
// again; SDL has read the new state on return.
void MarkFullScreenWithoutWindowManager(SDL_Window* window, bool fullScreen);

// Whether a window manager (or compositor) places `window` and keeps its size across full screen:
// false only on X11 where none runs, where the window's own place and size are what shows.
bool WindowManaged(SDL_Window* window);

// Whether a window's pixel format is fixed when it is made (Windows): whether it draws with
// OpenGL must then be decided before the window that shows the picture is made.
bool PixelFormatFixedAtCreation();

// Whether the pointer is moved as one plain move of the system's cursor (Windows) rather than by
// SDL's warp in a window. There SDL moves the cursor three times (to x, x + 1, x) and then drops
// every motion report stamped up to a millisecond after the warp: a program that warps every
// frame loses moves whose stamps lag its clock, as Wine's do, and Wine 10 at times leaves the
// cursor at x + 1.
bool PlainWarps();

// Whether SDL's game controllers come up before the video (X11, Wayland) or after it (Windows).
// After it, under SDL 3 (sdl2-compat), an Escape pressed just after the focus came was taken for
// one held since before, and a resize turned the view; before a video that fails, Wine at times
// crashed as the program ended.
bool PadsBeforeVideo();

// How many times 320 x 240 the window is: the whole-number part of the system's scale for the
// primary display (at least 1) where the program declares itself DPI aware, else 1.
int WindowScale();

// The game code of the key whose press `msg` reports while it was already down (Windows: a
// WM_KEYDOWN whose lParam says so, as when a key held since before the focus first repeats); -1
// for any other message. SDL queues its own report of the key right after the message.
int32_t KeyAlreadyDown(const SDL_SysWMmsg& msg);

// Whether `msg` tells of the pointer crossing into or out of a window (X11). SDL reports the
// crossing's place as a motion right after it; where our window has the pointer, that comes from
// the window moving or growing under it (a resize, a maximise), no move of the person's.
bool PointerCrossed(const SDL_SysWMmsg& msg);

// The keys that were down at the very moment the window got the focus (X11). The server follows
// every FocusIn with a snapshot of the keyboard (KeymapNotify); SDL reports the focus later,
// and a key read then may have been pressed since. Fed SDL's window-system events in order.
class FocusKeymap {
 public:
  // True when `msg` was the snapshot after a FocusIn; then `down` holds it.
  bool Take(const SDL_SysWMmsg& msg, KeySet& down);

 private:
  bool afterFocusIn_ = false;
};
