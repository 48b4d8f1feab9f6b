// x_session.h -- the real program on an X server: its question box answered, its display open.
// Include it after gtest: Xlib defines None and Bool as macros.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "harness/question_box.h"
#include "harness/screen_match.h"
#include "harness/x_server.h"

namespace harness {

// The placed picture off the screen.
Shot TakeShot(const XServer& x, const Placement& p);

// Where the button for `reply` (Yes, No or Cancel) of the question box is on the screen, found in
// the box's picture once it is drawn; nothing when it shows no three buttons in time.
std::optional<std::pair<int, int>> ButtonPoint(const XServer& x, const TopWindow& box, Reply reply);

// Answers the question box as a person does: a click on a button, a key, or the close box.
bool AnswerQuestion(const XServer& x, const TopWindow& box, Reply reply);

// One motion of the pointer from the centre, in screen pixels, and the display pixels the program
// should see in it: yaw - turn, horizon + tilt.
struct PointerMove {
  int mx, my;
  int turn, tilt;
};

// The program on a server: its question box, then its display window. The server outlives it.
struct XProgram {
  explicit XProgram(const XServer& server) : x(server) {}

  const XServer& x;
  ProgramRun program;
  TopWindow box;
  TopWindow display;
  Placement place;

  // Sanitizer builds: Mesa and Xlib keep allocations to the end; a library may be preloaded
  // ahead of the runtime. Harmless elsewhere; an ASAN_OPTIONS of the caller's comes first and wins.
  static constexpr const char* kSanitizerQuiet = "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0";

  // Starts `path` with `env` added and waits for its question box. Keys go where the pointer is
  // first: a previous run's display took the focus along when it went.
  void Ask(const std::string& path, const std::vector<std::string>& env = {}, bool streamsClosed = false);

  // Waits for the display window, its input focus, and for the program to have seen the focus: its
  // mouse look brings the pointer to the centre only then, and keys count only from then on. With
  // `pushOff` the pointer is first moved off the centre, where full screen opens with it already.
  // `isDisplay` tells the display window, by default by the program's own window class; `timeoutMs`
  // bounds the wait for it to come up.
  using WindowMatch = std::function<bool(const TopWindow&)>;
  void WaitForDisplay(bool pushOff, const WindowMatch& isDisplay = XServer::IsDisplay, int timeoutMs = kWaitMs);

  // Answers and waits for the display (see WaitForDisplay).
  void Open(Reply reply, bool pushOff = true, const WindowMatch& isDisplay = XServer::IsDisplay,
            int timeoutMs = kWaitMs);

  bool OverBox(int px, int py) const {
    return px >= box.x && px < box.x + box.width && py >= box.y && py < box.y + box.height;
  }

  bool OverDisplay(int px, int py) const {
    return px >= display.x && px < display.x + display.width && py >= display.y && py < display.y + display.height;
  }

  // Clicks the question box's button for `reply`; `at` is where the pointer then rests, until the
  // program's first warp moves it (reading it back could race that warp).
  void ClickButton(Reply reply, std::pair<int, int>& at) const;

  // The state the display first shows when the pointer rested at screen point (px, py) as it
  // opened: the first deltas are that point's display position minus (0, 0), and the warp's report
  // is then taken in by the reads that discard it. A pointer outside the display is first seen
  // through the warp.
  ViewState FirstSeenFrom(int px, int py) const;

  // Yes by the Return key, with the pointer resting at (px, py) over the box: the display
  // then opens under a pointer that has not moved since.
  void AnswerYesWithPointerAt(int px, int py);

  // Screen point of a display position.
  std::pair<int, int> OnScreen(int dx, int dy) const {
    return {place.left + dx * place.scale, place.top + dy * place.scale};
  }

  // The heading the status line shows; nothing when the line cannot be read.
  std::optional<double> ShownYaw() const;

  // Moves the pointer from the centre by (mx, my) screen pixels in one motion.
  bool MovePointerBy(int mx, int my) const;

  // Makes `m` and waits for the frame it leaves, which becomes `state`; `shot` is that frame. The
  // move may be seen whole, or with its vertical part lost between the two reads of the y delta
  // (the x delta is read after it and sees the move): `verticalLost`. A move lost whole (reported
  // between the reads of the x delta, or after the deltas but before the reads that take in the
  // warp) leaves the view as it was and is made again: rare, the window between the reads is
  // microseconds of a 16 ms frame.
  void Look(HeadlessView& view, const PointerMove& m, ViewState& state, Shot& shot, bool& verticalLost) const;

  // Holds `key` down for `heldMs`, then waits for the picture to come to rest: `still`.
  void HoldUntilStill(const std::string& key, int heldMs, Shot& still) const;

  // Turns the view with horizontal pointer moves until the status line shows `yaw`; a move
  // the program loses (reported between the two reads of one delta) is made again. Then waits
  // for the pointer back in the middle: the mouse look warps it only once the program has taken
  // the focus (SDL reports it some 200 ms late), and keys pressed before that are cleared.
  void TurnTo(double yaw, bool waitForFocus = true);
};

// An Xvfb screen of the test's own.
struct OwnScreen {
  XServer server;
};

// The program on a screen of its own.
struct ViewSession : OwnScreen, XProgram {
  ViewSession() : XProgram(server) {}

  std::vector<std::string> serverArgs;  // for Xvfb, e.g. {"-extension", "GLX"}

  // A width x height screen with the program (`path`, `env` added) asking its question on it.
  void Launch(int width, int height, const std::vector<std::string>& env = {}, const std::string& path = VESTIGON_PROGRAM);
};

}  // namespace harness
