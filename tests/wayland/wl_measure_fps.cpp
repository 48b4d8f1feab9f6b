// wl_measure_fps.cpp -- frames per second, frame-interval p99 and CPU use of the real program on a
// headless sway, through Xwayland or native Wayland, in a window or full screen.
//   wl_measure_fps xwayland|wayland window|fullscreen [seconds]
// Counts presents with the preloaded counter of tools/fps, as measure_fps.sh does under Xvfb.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

#include "wayland/sway_harness.h"

int main(int argc, char** argv) {
  const std::string session = argc > 1 ? argv[1] : "";
  const std::string mode = argc > 2 ? argv[2] : "";
  const int seconds = argc > 3 ? std::atoi(argv[3]) : 10;
  constexpr int kWarmup = 2;
  if ((session != "xwayland" && session != "wayland") || (mode != "window" && mode != "fullscreen") ||
      seconds <= 0) {
    std::fprintf(stderr, "usage: wl_measure_fps xwayland|wayland window|fullscreen [seconds]\n");
    return 2;
  }
  const bool fullScreen = mode == "fullscreen";

  wl::Sway sway;
  wl::Pointer pointer;
  wl::KeyboardPresence keyboard;
  wl::ProgramRun program;
  if (!sway.Start({}) || !pointer.Start(sway) || !keyboard.Start(sway)) {
    std::fprintf(stderr, "sway did not start:\n%s", sway.Log().c_str());
    return 1;
  }
  char dir[] = "/tmp/vestigon_wl_fps_XXXXXX";
  if (!mkdtemp(dir)) return 1;
  const std::string log = std::string(dir) + "/presents";
  std::vector<std::string> env{std::string("LD_PRELOAD=") + VESTIGON_PRESENT_COUNTER, "VESTIGON_PRESENT_LOG=" + log,
                               "VESTIGON_MEASURE=" + std::to_string(kWarmup) + "," + std::to_string(seconds)};
  env.push_back(session == "xwayland" ? "DISPLAY=" + sway.XDisplay() : "SDL_VIDEODRIVER=wayland");
  if (!program.StartIn(sway.ClientEnvironment(env), VESTIGON_PROGRAM)) return 1;

  const auto box = sway.WaitForSettledView(wl::IsQuestionBox);
  if (!box) {
    std::fprintf(stderr, "no question box; output: %s\n", program.Output().c_str());
    return 1;
  }
  const auto [bx, by] = wl::ButtonOf(*box, fullScreen ? wl::Reply::Yes : wl::Reply::No);
  const bool shown = pointer.ClickAt(bx, by) && sway.WaitForView([&](const wl::View& v) {
    return wl::IsDisplay(v) && v.focused && v.fullScreen == fullScreen;
  });
  if (!shown) {
    std::fprintf(stderr, "no %s display; output: %s\n", mode.c_str(), program.Output().c_str());
    return 1;
  }
  // The measurement itself: the counter times its window from the first present.
  std::this_thread::sleep_for(std::chrono::seconds(kWarmup + seconds + 1));
  const bool ended = sway.Key("Escape") && program.WaitForExit() == 0;
  std::cout << "session " << session << ", mode " << mode << ", ended " << (ended ? "with 0" : "badly") << "\n";
  std::ifstream in(log);
  std::cout << in.rdbuf();
  std::remove(log.c_str());
  rmdir(dir);
  return ended ? 0 : 1;
}
