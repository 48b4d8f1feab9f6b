// x_server.h -- an X server of the test's own (Xvfb, or Xorg with the dummy driver), seen through
// Xlib and driven by xdotool. Include it after gtest: Xlib defines None and Bool as macros.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "harness/image.h"
#include "harness/process.h"

namespace harness {

struct TopWindow : Rect {
  Window id = 0;
  std::string name;      // WM_NAME
  std::string resClass;  // WM_CLASS class part; empty when unset
  bool mapped = false;
};

class XServer {
 public:
  XServer() = default;
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  ~XServer();

  // Xvfb picks a free display number itself and writes it to a pipe (-displayfd);
  // `extra` are more of its arguments.
  bool Start(int width, int height, const std::vector<std::string>& extra = {});

  // Any X server that takes -displayfd: `argv` without it.
  bool StartCommand(std::vector<std::string> argv, int timeoutMs = kWaitMs);

  // Ends the server with `sig` as it runs (a crash, a logout), after closing this side's connection.
  bool Stop(int sig);

  const std::string& Name() const { return name_; }
  Display* Connection() const { return display_; }
  Window Root() const { return DefaultRootWindow(display_); }

  std::vector<TopWindow> TopWindows() const;

  // Whether a mapped top-level window that `match` accepts is up now.
  bool Shown(const std::function<bool(const TopWindow&)>& match) const;

  // The first mapped top-level window that `match` accepts, waiting for it.
  std::optional<TopWindow> WaitForWindow(const std::function<bool(const TopWindow&)>& match,
                                         int timeoutMs = kWaitMs) const;

  // The question box and the display share the caption; only the display has the program's window class.
  static bool IsQuestionBox(const TopWindow& w) { return w.name == "Vestigon" && w.resClass != VESTIGON_APP_ID; }
  static bool IsDisplay(const TopWindow& w) { return w.resClass == VESTIGON_APP_ID; }

  // Runs xdotool with these arguments on this screen; false when it failed.
  bool Xdotool(const std::vector<std::string>& args) const;

  // Moves the pointer there with a real motion: Xvfb routes keys to the window
  // under the pointer only once the pointer has moved over it.
  bool MovePointer(int x, int y) const;
  bool Key(const std::string& key) const { return Xdotool({"key", key}); }
  bool KeyDown(const std::string& key) const { return Xdotool({"keydown", key}); }
  bool KeyUp(const std::string& key) const { return Xdotool({"keyup", key}); }
  bool Click(int x, int y) const { return MovePointer(x, y) && Xdotool({"click", "1"}); }

  // Waits until `window` has the input focus, as SDL gives it to its own window; sets it
  // as a window manager would when that does not happen in time. Then waits `settleMs`
  // more, so the program has processed the focus change before any key arrives (it
  // clears key states on a focus change).
  bool WaitForFocus(Window window, int settleMs = 100) const;

  // A small window of the test's own that can take the input focus; it lies off the visible
  // screen, so it covers nothing. Destroyed with the connection.
  Window CreateFocusWindow() const;

  // Gives `window` the input focus, as a window manager would; false when it does not take it.
  bool MoveFocus(Window window) const;

  // Keys go to the window under the pointer again, as after a window with the focus went away.
  void FocusFollowsPointer() const;

  std::pair<int, int> Pointer() const;

  // What a window manager sends for the close box or Alt+F4.
  void SendCloseRequest(Window window) const;

  // Screen pixels of the rectangle; empty when it cannot be read.
  Image ReadScreen(const Rect& r) const;

 private:
  bool Focused(Window window) const;
  // WM_NAME as its bytes: SDL's question box stores it as UTF8_STRING, which XFetchName refuses.
  std::string WindowName(Window window) const;

  pid_t pid_ = -1;
  std::string name_;
  Display* display_ = nullptr;
};

}  // namespace harness
