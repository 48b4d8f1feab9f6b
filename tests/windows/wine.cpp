// wine.cpp -- the cross-built programs under Wine, in the tier's private prefix.
#include "wine.h"

#include <sys/stat.h>

#include <cstdlib>

namespace wine {

// Starts the cross-built programs under Wine and follows them from the question box to the
// display. Each Wine command and program gets its variables from Environment, so all share one
// prefix and hence one wineserver. A session starts its X server, Ask launches the program and
// records the box's window, and only then can the display be told apart from it. After each test
// the fixture waits for the wineserver to end, so no state of a running server reaches the next
// test.
std::string WindowsFile(const std::string& name) { return std::string(VESTIGON_WINDOWS_DIR) + "/" + name; }

testing::AssertionResult Built(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return testing::AssertionSuccess();
  return testing::AssertionFailure() << path << " is missing: cross-build it first (./dev windows-tests makes "
                                     << "vestigon.exe and vestigon_tests.exe), or point VESTIGON_WINDOWS_DIR at "
                                     << "a build that has it";
}

std::vector<std::string> Environment(const std::string& display, const std::vector<std::string>& add) {
  // Wine's own messages only when asked for, to find out why a test failed: they are output too.
  const char* debug = std::getenv("WINEDEBUG");
  std::vector<std::string> set{"WINEPREFIX=" VESTIGON_WINE_PREFIX, std::string("WINEDEBUG=") + (debug ? debug : "-all"),
                               "WINEDLLOVERRIDES=mscoree,mshtml="};
  if (!display.empty()) set.push_back("DISPLAY=" + display);
  set.insert(set.end(), add.begin(), add.end());
  return harness::Environment({"DISPLAY", "WAYLAND_DISPLAY", "WINEPREFIX", "WINEDEBUG", "WINEDLLOVERRIDES", "WINEARCH",
                               "WINESERVER", "WINELOADER", "SDL_VIDEODRIVER"},
                              set);
}

// The -w call blocks until the server is gone, for at most 30 seconds here. A server that had to
// be killed still gives false, so TearDown fails the test although the prefix is free again.
bool ServerEnded() {
  const auto waited = harness::Run({"wineserver", "-w"}, Environment(""), 30000);
  if (waited && waited->first == 0) return true;
  harness::Run({"wineserver", "-k"}, Environment(""), 10000);  // this prefix's server only
  return false;
}

int MajorVersion() {
  const auto said = harness::Run({"wine", "--version"}, Environment(""), 30000);
  if (!said || said->first != 0) return 0;
  // Its warnings (no wine32) may come first.
  const auto at = said->second.find("wine-");
  // Skips the five characters of "wine-"; atoi then stops at the dot, so "wine-10.0" gives 10.
  return at == std::string::npos ? 0 : std::atoi(said->second.c_str() + at + 5);
}

bool SetLogPixels(int dpi) {
  const auto set = harness::Run({"wine", "reg", "add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/t",
                                 "REG_DWORD", "/d", std::to_string(dpi), "/f"},
                                Environment(""), kWaitMs);
  // The reg command starts a wineserver itself. Waiting for it to end writes the registry to disk
  // and makes the next program start with the new DPI.
  return set && set->first == 0 && ServerEnded();
}

void WineTest::SetUp() {
  struct stat info {};
  ASSERT_EQ(stat(VESTIGON_WINE_PREFIX "/system.reg", &info), 0)
      << "no Wine prefix at " VESTIGON_WINE_PREFIX ": the test windows.prefix makes it (ctest -L windows runs it first)";
}

// GoogleTest calls this after the test body has returned, when a session local to the body is
// already destroyed, and also when SetUp failed.
void WineTest::TearDown() { EXPECT_TRUE(ServerEnded()) << "the prefix's wineserver did not end by itself"; }

bool IsProgramWindow(const harness::TopWindow& w) { return w.name == "Vestigon" && w.resClass == "vestigon.exe"; }

void ExpectCoversScreen(const WineProgram& s, int width, int height, int scale) {
  EXPECT_EQ(s.display.x, 0);
  EXPECT_EQ(s.display.y, 0);
  EXPECT_EQ(s.display.width, width);
  EXPECT_EQ(s.display.height, height);
  ASSERT_EQ(s.place.scale, scale);
}

void WineSession::Launch(int width, int height, const std::vector<std::string>& env, const std::string& exe) {
  ASSERT_TRUE(server.Start(width, height)) << "Xvfb did not start";
  // An ASSERT leaves only the function it stands in, so each caller must check for a fatal failure
  // itself.
  ASSERT_NO_FATAL_FAILURE(Ask(env, exe));
}

void WineProgram::Ask(const std::vector<std::string>& env, const std::string& exe) {
  ASSERT_TRUE(Built(WindowsFile(exe)));
  x.FocusFollowsPointer();
  ASSERT_TRUE(program.StartCommand(Environment(x.Name(), env), {"wine", WindowsFile(exe)}))
      << "cannot start wine";
  const auto found = x.WaitForWindow(IsProgramWindow, kWaitMs);
  ASSERT_TRUE(found) << "no question box; output: " << program.Output();
  box = *found;
  ASSERT_TRUE(harness::WaitUntil([&] { return harness::FindButtons(x.ReadScreen(box)).size() == 3; }, kWaitMs))
      << "the question box never showed three buttons";
}

harness::XProgram::WindowMatch WineProgram::IsDisplay() const {
  // Copies the box's id, so the matcher stays valid apart from this object; take it only after Ask
  // has set the box.
  return [box = box.id](const harness::TopWindow& w) { return IsProgramWindow(w) && w.id != box; };
}

void WineProgram::Open(harness::Reply reply, bool pushOff) {
  ASSERT_NO_FATAL_FAILURE(XProgram::Open(reply, pushOff, IsDisplay(), kWaitMs));
}

void WineProgram::WaitForDisplay(bool pushOff) {
  ASSERT_NO_FATAL_FAILURE(XProgram::WaitForDisplay(pushOff, IsDisplay(), kWaitMs));
}

}  // namespace wine
