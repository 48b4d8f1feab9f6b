// wine.h -- the cross-built programs under Wine, in the tier's private prefix and on the harness's X servers.
// Include it after gtest: Xlib defines None and Bool as macros.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/x_session.h"

namespace wine {

// Wine's first start of a program in a fresh prefix takes seconds, and more on a busy machine:
// every wait on a program under it gets this long.
inline constexpr int kWaitMs = 60000;

// The cross build's files: vestigon.exe, vestigon_tests.exe, virtual_pad/vestigon.exe.
std::string WindowsFile(const std::string& name);

// Fails, saying how to build it, when the cross build has no `path`.
testing::AssertionResult Built(const std::string& path);

// The environment a program runs in under Wine: the private prefix, Wine quiet, no Mono or Gecko
// to offer, `display` (none when empty) and `add`.
std::vector<std::string> Environment(const std::string& display, const std::vector<std::string>& add = {});

// Waits until the prefix's wineserver has ended with its last program, so that the next program
// starts a fresh one (with its desktop on that program's display); ends it when it does not.
bool ServerEnded();

// Wine's major version ("wine-8.0" gives 8), 0 where it does not say.
int MajorVersion();

// Sets Wine's LogPixels (the system DPI) for programs started from now on.
bool SetLogPixels(int dpi);

// Every test that runs a program under Wine: the prefix is there, and its server has ended when
// the test ends.
class WineTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// The question box and the display both carry the caption; Wine names their class after the .exe.
bool IsProgramWindow(const harness::TopWindow& w);

// vestigon.exe on an X server, from its question to its display.
struct WineProgram : harness::XProgram {
  using XProgram::XProgram;

  // Starts the program (`env` added; `exe` of the cross build) and waits for its box drawn with
  // its three buttons: a box Wine has only just mapped takes no keys yet.
  void Ask(const std::vector<std::string>& env = {}, const std::string& exe = "vestigon.exe");

  // Any program window but the box: the display.
  WindowMatch IsDisplay() const;

  // Answers and waits for the display, its focus and the pointer in its middle (see XProgram).
  void Open(harness::Reply reply, bool pushOff = true);
  void WaitForDisplay(bool pushOff);

  // The exit code, waiting as long as Wine may take.
  std::optional<int> Exit() { return program.WaitForExit(kWaitMs); }
};

// Full screen: the display covers the width x height screen, its picture scaled by `scale`.
void ExpectCoversScreen(const WineProgram& s, int width, int height, int scale);

// The program on an Xvfb screen of its own.
struct WineSession : harness::OwnScreen, WineProgram {
  WineSession() : WineProgram(server) {}

  // A width x height screen with the program asking its question on it.
  void Launch(int width, int height, const std::vector<std::string>& env = {}, const std::string& exe = "vestigon.exe");
};

}  // namespace wine
