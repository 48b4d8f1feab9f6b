// emulated.cpp -- the arm64 cross build's program under qemu-user on the harness's X servers.
#include "emulated.h"

#include <sys/stat.h>

namespace arm64 {

// Turns a path in the cross build into a running program with its question box up and its three
// buttons drawn. The path runs from EmulatedSession::Launch, which starts the X server, to Ask,
// which checks the file, starts it and fills `box`; Open and WaitForDisplay come after and only
// lengthen XProgram's waits.
std::string Arm64File(const std::string& name) { return std::string(VESTIGON_ARM64_DIR) + "/" + name; }

testing::AssertionResult Built(const std::string& path) {
  struct stat info {};
  // A directory of that name does not count as built: only a regular file, or a link to one, does.
  if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return testing::AssertionSuccess();
  return testing::AssertionFailure() << path << " is missing: cross-build it first (./dev arm64), or point "
                                     << "VESTIGON_ARM64_DIR at a build that has it";
}

std::vector<std::string> Launch(const std::string& program) {
  const std::string emulator = VESTIGON_ARM64_EMULATOR;
  if (emulator.empty()) return {program};
  return {emulator, program};
}

bool Emulated() { return !std::string(VESTIGON_ARM64_EMULATOR).empty(); }

void EmulatedSession::Launch(int width, int height, const std::vector<std::string>& env) {
  ASSERT_TRUE(server.Start(width, height)) << "Xvfb did not start";
  // A fatal assertion leaves only the function it stands in, so the wrapper is what makes a failed
  // Ask end Launch too.
  ASSERT_NO_FATAL_FAILURE(Ask(env));
}

void EmulatedProgram::Ask(const std::vector<std::string>& env) {
  const std::string path = Arm64File("vestigon");
  ASSERT_TRUE(Built(path));
  x.FocusFollowsPointer();
  std::vector<std::string> add = env;
  add.push_back("DISPLAY=" + x.Name());
  // The caller's own DISPLAY must not reach the program, or its box could open on another server
  // than `x`.
  ASSERT_TRUE(program.StartCommand(harness::Environment({"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, add),
                                   arm64::Launch(path)))
      << "cannot start " << VESTIGON_ARM64_EMULATOR;
  const auto found = x.WaitForWindow(harness::XServer::IsQuestionBox, kWaitMs);
  ASSERT_TRUE(found) << "no question box; output: " << program.Output();
  // Kept for the caller as well: the tests aim their answers by it.
  box = *found;
  // A box only just mapped may not be drawn yet, and takes no clicks then.
  ASSERT_TRUE(harness::WaitUntil([&] { return harness::FindButtons(x.ReadScreen(box)).size() == 3; }, kWaitMs))
      << "the question box never showed three buttons";
}

void EmulatedProgram::Open(harness::Reply reply, bool pushOff) {
  ASSERT_NO_FATAL_FAILURE(XProgram::Open(reply, pushOff, harness::XServer::IsDisplay, kWaitMs));
}

void EmulatedProgram::WaitForDisplay(bool pushOff) {
  ASSERT_NO_FATAL_FAILURE(XProgram::WaitForDisplay(pushOff, harness::XServer::IsDisplay, kWaitMs));
}

}  // namespace arm64
