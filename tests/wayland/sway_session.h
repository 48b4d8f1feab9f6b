// sway_session.h -- the real program on a fresh headless sway, its question answered by a click.
// Include it after gtest.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "wayland/sway_harness.h"

namespace wl {

enum class Session { Xwayland, Wayland };

inline const char* NameOf(Session s) { return s == Session::Xwayland ? "Xwayland" : "Wayland"; }
inline void PrintTo(Session s, std::ostream* out) { *out << NameOf(s); }

struct ProgramSession {
  Sway sway;
  Pointer pointer;
  KeyboardPresence keyboard;
  ProgramRun program;
  View display;

  // The compositor with its pointer and keyboard, and the program on it through `session`,
  // with `add` in its environment.
  void Start(Session session, int outputScale, const std::vector<std::string>& add = {}) {
    ASSERT_TRUE(sway.Start({1024, 768, outputScale})) << "sway did not start:\n" << sway.Log();
    ASSERT_TRUE(pointer.Start(sway));
    ASSERT_TRUE(keyboard.Start(sway));
    std::vector<std::string> env{"ASAN_OPTIONS=detect_leaks=0"};  // Mesa and Xlib keep allocations
    if (session == Session::Xwayland) {
      env.push_back("DISPLAY=" + sway.XDisplay());
    } else {
      env.push_back("SDL_VIDEODRIVER=wayland");
    }
    env.insert(env.end(), add.begin(), add.end());
    ASSERT_TRUE(program.StartIn(sway.ClientEnvironment(env), VESTIGON_PROGRAM));
  }

  // Waits for the focused display, full screen or not.
  void WaitForDisplay(bool fullScreen) {
    const auto shown =
        sway.WaitForView([&](const View& v) { return IsDisplay(v) && v.focused && v.fullScreen == fullScreen; });
    ASSERT_TRUE(shown) << "no focused " << (fullScreen ? "full-screen " : "") << "display; output: "
                       << program.Output();
    display = *shown;
  }

  // Answers the question by a click on Yes (full screen) or No, then waits for the display.
  void Answer(bool fullScreen) {
    // Clicked once it has settled: in its place and drawn.
    const auto box = sway.WaitForSettledView(IsQuestionBox);
    ASSERT_TRUE(box) << "no question box; output: " << program.Output();
    const auto [bx, by] = ButtonOf(*box, fullScreen ? Reply::Yes : Reply::No);
    ASSERT_TRUE(pointer.ClickAt(bx, by));
    ASSERT_TRUE(x11::WaitUntil([&] { return !sway.WaitForView(IsQuestionBox, 0); }))
        << "the click did not answer the question box";
    ASSERT_NO_FATAL_FAILURE(WaitForDisplay(fullScreen));
  }
};

}  // namespace wl
