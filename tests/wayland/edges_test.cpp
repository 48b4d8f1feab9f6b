// The program's edges on a real compositor: the compositor going away, the program killed while
// its question box shows, and a question box that cannot be shown.
#include <gtest/gtest.h>  // before Xlib, whose None and Bool are macros

#include <signal.h>

#include <fstream>
#include <string>

#include "harness/sway.h"

namespace {

using harness::Session;
using harness::WaitUntil;

class CompositorEdgeTest : public ::testing::TestWithParam<Session> {};

// Whether process `pid` has ended: gone, or a zombie nobody has reaped yet.
bool Ended(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return true;
  const size_t close = line.rfind(')');
  return close == std::string::npos || line.compare(close + 1, 3, " Z ") == 0;
}

std::string CommandOf(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(in, name);
  return name;
}

// One line of ours and exit 1, however far the compositor got.
TEST_P(CompositorEdgeTest, CompositorGoingAwayEndsTheProgramWithOneLineAndExitCode1) {
  harness::ProgramSession s;
  ASSERT_NO_FATAL_FAILURE(s.Start(GetParam(), 1));
  ASSERT_NO_FATAL_FAILURE(s.Answer(false));
  const std::string name = GetParam() == Session::Xwayland ? s.sway.XDisplay() : s.sway.WaylandDisplay();

  s.sway.Kill();
  EXPECT_EQ(s.program.WaitForExit(), 1);
  EXPECT_EQ(s.program.Output(), "vestigon: lost the display " + name + "\n");
}

// The box is shown by a process of its own (zenity on Wayland); killed with the program, it
// must not stay on the desktop asking a question nobody waits for.
TEST_P(CompositorEdgeTest, QuestionBoxGoesWithTheKilledProgram) {
  harness::ProgramSession s;
  ASSERT_NO_FATAL_FAILURE(s.Start(GetParam(), 1));
  const auto box = s.sway.WaitForView(harness::IsQuestionBox);
  ASSERT_TRUE(box) << "no question box; output: " << s.program.Output();
  if (GetParam() == Session::Wayland) {
    ASSERT_EQ(CommandOf(box->pid), "zenity") << "the box's process";
  }

  kill(s.program.pid(), SIGKILL);
  ASSERT_EQ(s.program.WaitForExit(), 128 + SIGKILL);
  EXPECT_TRUE(WaitUntil([&] { return !s.sway.WaitForView(harness::IsQuestionBox, 0); }, 1000))
      << "the question box outlived the program by a second";
  if (GetParam() == Session::Wayland) {
    EXPECT_TRUE(WaitUntil([&] { return Ended(box->pid); }, 1000)) << "zenity outlived the program by a second";
  }
}

INSTANTIATE_TEST_SUITE_P(Sway, CompositorEdgeTest, ::testing::Values(Session::Xwayland, Session::Wayland),
                         [](const ::testing::TestParamInfo<Session>& param) { return harness::NameOf(param.param); });

// Without zenity SDL cannot ask on Wayland: one line says so and the game goes on in a window.
TEST(CompositorEdge, WithoutAQuestionBoxTheProgramSaysSoOnceAndOpensAWindow) {
  harness::ProgramSession s;
  ASSERT_NO_FATAL_FAILURE(s.Start(Session::Wayland, 1, {"PATH=/nonexistent"}));
  ASSERT_NO_FATAL_FAILURE(s.WaitForDisplay(false));
  const std::string out = s.program.Output();
  EXPECT_EQ(out.rfind("vestigon: cannot show the question box (", 0), 0u) << out;
  EXPECT_NE(out.find("); continuing in a window\n"), std::string::npos) << out;
  EXPECT_EQ(out.find('\n'), out.size() - 1) << "more than one line: " << out;

  ASSERT_TRUE(s.sway.Key("Escape"));
  EXPECT_EQ(s.program.WaitForExit(), 0) << s.program.Output();
}

}  // namespace
