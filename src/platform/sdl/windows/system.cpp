// system.cpp -- the window system's parts on Windows.
#include <SDL.h>
#include <SDL_syswm.h>
#include <windows.h>

#include "platform/sdl/keys.h"
#include "platform/sdl/system.h"

// Windows reports no late requests about our windows, and no connection that can be lost.
void SetErrorPolicy() {}

void NoteOwnWindow(SDL_Window*) {}

// SDL's wake-up on Windows is a message posted to our own thread: nothing can overtake it.
int WaitForInput(SDL_Window*, int) { return -1; }

void EndOnLostDisplay() {}

void WatchFocus() { SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE); }

// The game's key codes are Windows' virtual-key codes. SDL 2 on Windows reports a key held since
// before the focus as a fresh press, not a repeat: asked here, it is known as held. Wine may not
// know the key as down yet when asked; the key's own repeat says so (KeyAlreadyDown).
// The walking keys' places are asked by the key the layout puts there.
void KeysDownNow(SDL_Window*, KeySet& down) {
  down.fill(false);
  for (const KeyRow& row : kKeyTable) {
    down[static_cast<size_t>(row.game)] = (GetAsyncKeyState(row.game) & 0x8000) != 0;
  }
  for (const WalkingPlace& row : kWalkingPlaces) {
    const UINT key = MapVirtualKeyW(row.scanCode, MAPVK_VSC_TO_VK);
    if (key != 0 && (GetAsyncKeyState(static_cast<int>(key)) & 0x8000) != 0) down[static_cast<size_t>(row.game)] = true;
  }
}

bool ServerIsXwayland(SDL_Window*) { return false; }

bool DesktopIsXwayland() { return false; }

// Windows' full screen needs no window manager.
void MarkFullScreenWithoutWindowManager(SDL_Window*, bool) {}

// SetPixelFormat takes once per window.
bool PixelFormatFixedAtCreation() { return true; }

// SetCursorPos once; Windows reports the move as a mouse move like any other.
bool PlainWarps() { return true; }

bool PadsBeforeVideo() { return false; }

// The manifest declares per-monitor DPI awareness, so windows are sized in the monitor's pixels:
// at 200 % a 320 x 240 window would be a quarter of its size at 100 %.
int WindowScale() {
  float dpi = 0.0f;
  if (SDL_GetDisplayDPI(0, nullptr, &dpi, nullptr) != 0 || dpi < 96.0f) return 1;
  return static_cast<int>(dpi / 96.0f);
}

// Bit 30 of a key message's lParam: the key was down before this message. Bits 16 to 23 are its
// scan code, 24 says it is an extended key: a walking key's place goes as that key.
int32_t KeyAlreadyDown(const SDL_SysWMmsg& msg) {
  if (msg.subsystem != SDL_SYSWM_WINDOWS) return -1;
  const UINT type = msg.msg.win.msg;
  const LPARAM bits = msg.msg.win.lParam;
  if ((type != WM_KEYDOWN && type != WM_SYSKEYDOWN) || (bits & (LPARAM{1} << 30)) == 0) return -1;
  const auto scanCode = static_cast<uint32_t>((bits >> 16) & 0xff);
  for (const WalkingPlace& row : kWalkingPlaces) {
    if ((bits & (LPARAM{1} << 24)) == 0 && row.scanCode == scanCode) return row.game;
  }
  return static_cast<int32_t>(msg.msg.win.wParam);
}

bool FocusKeymap::Take(const SDL_SysWMmsg&, KeySet&) { return false; }

// Crossings are reported so on X11 alone.
bool PointerCrossed(const SDL_SysWMmsg&) { return false; }

// Windows keeps a window's place and size across full screen itself.
bool WindowManaged(SDL_Window*) { return true; }
