// pad_file.h -- the virtual pad of the program's test build (tests/support/virtual_pad_program.cpp),
// set by writing its file, and the checks the real-window tiers make with it.
#pragma once

#include <gtest/gtest.h>  // before Xlib (through x_session.h), whose None and Bool are macros
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "harness/x_session.h"

namespace harness {

class PadFile {
 public:
  static constexpr int kFull = 32767;       // an axis pushed to its end
  static constexpr unsigned kBack = 1u << 4;  // SDL_CONTROLLER_BUTTON_BACK

  PadFile() : path_("/tmp/vestigon-pad-" + std::to_string(getpid()) + "-" + std::to_string(count_++)) {}
  ~PadFile() { std::remove(path_.c_str()); }
  PadFile(const PadFile&) = delete;
  PadFile& operator=(const PadFile&) = delete;

  // Plugged in or not; axes -32768 to 32767, y down; buttons a mask of SDL's game controller buttons.
  bool Set(bool attached, int lx = 0, int ly = 0, int rx = 0, int ry = 0, unsigned buttons = 0) const {
    // Written whole, then renamed over: the program never reads half a line.
    const std::string part = path_ + ".part";
    std::FILE* f = std::fopen(part.c_str(), "w");
    if (f == nullptr) return false;
    std::fprintf(f, "%d %d %d %d %d %u\n", attached ? 1 : 0, lx, ly, rx, ry, buttons);
    return std::fclose(f) == 0 && std::rename(part.c_str(), path_.c_str()) == 0;
  }

  // The program's environment entry naming the file; `root` is the drive this machine's root is
  // on for the program (Wine's Z:), empty where it runs here.
  std::string Env(const std::string& root = "") const { return "VESTIGON_VIRTUAL_PAD=" + root + path_; }

 private:
  static inline int count_ = 0;
  std::string path_;
};

// The stick pushed for `heldMs`, then let go (or the pad pulled out, `unplug`); the picture once
// it rests, waited for up to `timeoutMs`. The sleep may end late on a busy machine: `heldSeconds`,
// when given, is how long the push really lasted, to measure a rate against.
inline Shot PushUntilStill(const XProgram& s, const PadFile& pad, int lx, int ly, int rx, int ry, int heldMs,
                           bool unplug = false, int timeoutMs = kWaitMs, double* heldSeconds = nullptr) {
  EXPECT_TRUE(pad.Set(true, lx, ly, rx, ry));
  const auto pushed = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(heldMs));
  EXPECT_TRUE(pad.Set(!unplug));
  if (heldSeconds != nullptr) {
    *heldSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - pushed).count();
  }
  return WaitForStillFrame(s.x, s.place, 300, timeoutMs);
}

// From the start point turned to `yaw`: the right stick full right for a third of a second turns
// about 83 degrees and tilts nothing; full up then tilts at half the rate and turns nothing. The
// state the tilt leaves, in `after`.
inline void TurnAndTilt(const XProgram& s, const PadFile& pad, HeadlessView& view, float yaw, ViewState& after,
                        int timeoutMs = kWaitMs) {
  const auto turned = ShownState(PushUntilStill(s, pad, 0, 0, PadFile::kFull, 0, 333, false, timeoutMs), view);
  ASSERT_TRUE(turned) << "the turned picture is no frame of the start point";
  EXPECT_EQ(turned->horizon, -80.0f);
  EXPECT_GT(yaw - turned->yaw, 55.0f);
  EXPECT_LT(yaw - turned->yaw, 110.0f);
  testing::Test::RecordProperty("turned", static_cast<int>(yaw - turned->yaw));
  const auto tilted = ShownState(PushUntilStill(s, pad, 0, 0, 0, -PadFile::kFull, 333, false, timeoutMs), view);
  ASSERT_TRUE(tilted) << "the tilted picture is no frame of the start point";
  EXPECT_EQ(tilted->yaw, turned->yaw);
  EXPECT_GT(tilted->horizon - turned->horizon, 27.0f);
  EXPECT_LT(tilted->horizon - turned->horizon, 55.0f);
  after = *tilted;
}

}  // namespace harness
