// wl_measure_fps.cpp -- frames per second, frame-interval p99 and CPU use of the real program on a
// headless sway, through Xwayland or native Wayland, in a window or full screen.
//   wl_measure_fps xwayland|wayland window|fullscreen [seconds]
// Counts presents with the test harness's preloaded counter, as measure_fps.sh does under Xvfb.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "harness/sway.h"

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

  char dir[] = "/tmp/vestigon_wl_fps_XXXXXX";
  if (!mkdtemp(dir)) return 1;
  const std::string log = std::string(dir) + "/presents";
  // The session's own checks report through gtest, which prints what failed.
  harness::ProgramSession s;
  s.Start(session == "xwayland" ? harness::Session::Xwayland : harness::Session::Wayland, 1,
          {std::string("LD_PRELOAD=") + VESTIGON_PRESENT_COUNTER, "VESTIGON_PRESENT_LOG=" + log,
           "VESTIGON_MEASURE=" + std::to_string(kWarmup) + "," + std::to_string(seconds)});
  if (!testing::Test::HasFailure()) s.Answer(fullScreen);
  if (testing::Test::HasFailure()) return 1;
  // The measurement itself: the counter times its window from the first present.
  std::this_thread::sleep_for(std::chrono::seconds(kWarmup + seconds + 1));
  const bool ended = s.sway.Key("Escape") && s.program.WaitForExit() == 0;
  std::cout << "session " << session << ", mode " << mode << ", ended " << (ended ? "with 0" : "badly") << "\n";
  std::ifstream in(log);
  std::cout << in.rdbuf();
  std::remove(log.c_str());
  rmdir(dir);
  return ended ? 0 : 1;
}
