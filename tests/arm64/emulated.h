// emulated.h -- the arm64 cross build's program run on this machine through qemu's user-mode
// emulator, named (no binfmt_misc entry is needed), on the harness's X servers.
// Include it after gtest: Xlib defines None and Bool as macros.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/x_session.h"

namespace arm64 {

// The emulator loads the program, its loader and its libraries before the first window: every
// wait for a window of it gets this long.
inline constexpr int kWaitMs = 30000;

// The cross build's files: vestigon, vestigon_tests, tools/render_view/render_view.
std::string Arm64File(const std::string& name);

// Fails, saying how to build it, when the cross build has no `path`.
testing::AssertionResult Built(const std::string& path);

// The command that runs an arm64 program here: the emulator, then the program. The emulator alone
// where this machine is arm64 itself (an empty launcher).
std::vector<std::string> Launch(const std::string& program);

// Whether the programs run under the emulator, whose pace is not the program's.
bool Emulated();

// The arm64 program on an X server, from its question to its display.
struct EmulatedProgram : harness::XProgram {
  using XProgram::XProgram;

  // Starts the program (`env` added) and waits for its question box.
  void Ask(const std::vector<std::string>& env = {});

  // Answers and waits for the display, its focus and the pointer in its middle (see XProgram).
  void Open(harness::Reply reply, bool pushOff = true);
  void WaitForDisplay(bool pushOff);
};

// The program on an Xvfb screen of its own.
struct EmulatedSession : harness::OwnScreen, EmulatedProgram {
  EmulatedSession() : EmulatedProgram(server) {}

  // A width x height screen with the program asking its question on it.
  void Launch(int width, int height, const std::vector<std::string>& env = {});
};

}  // namespace arm64
