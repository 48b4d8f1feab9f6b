// The real display mode on an X server that can change it (Xorg, dummy driver): set by Yes, always put back.
#include <gtest/gtest.h>  // before Xlib, whose None and Bool are macros

#include <sys/resource.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "harness/x_mode.h"
#include "harness/x_session.h"
#include "support/screen_text.h"

namespace {

using harness::ViewState;
using harness::XProgram;
using harness::XServer;

constexpr std::pair<int, int> kDesktop{1024, 768};
constexpr std::pair<int, int> kOurs{320, 240};
constexpr std::pair<int, int> kSomeoneElses{640, 480};

using harness::ShownMode;
using harness::WaitForMode;

// A private Xorg of the test's own at the desktop's mode.
bool StartDummyServer(XServer& x) {
  return harness::StartDummyServer(x, VESTIGON_XORG_DIR) && ShownMode(x.Connection()) == kDesktop;
}

// The program on a server, answered Yes, in the 320 x 240 mode with its display up and focused.
void StartInOurMode(XProgram& r) {
  ASSERT_NO_FATAL_FAILURE(r.Ask(VESTIGON_PROGRAM, {"ASAN_OPTIONS=detect_leaks=0:handle_segv=0"}));
  ASSERT_NO_FATAL_FAILURE(r.AnswerYesWithPointerAt(r.box.CentreX(), r.box.CentreY()));
  ASSERT_TRUE(WaitForMode(r.x, kOurs, harness::kWaitMs)) << "the mode never changed; output: " << r.program.Output();
  ASSERT_NO_FATAL_FAILURE(r.WaitForDisplay(false));
}

class DisplayMode : public testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "Xorg takes a configuration file by path only from root";
    ASSERT_TRUE(StartDummyServer(x_)) << "Xorg (dummy driver) did not start at 1024x768; see "
                                      << VESTIGON_XORG_DIR;
  }

  XServer x_;
};

TEST_F(DisplayMode, YesSetsThe320x240ModeAndShowsTheFrameUnscaled) {
  XProgram s(x_);
  ASSERT_NO_FATAL_FAILURE(StartInOurMode(s));
  EXPECT_EQ(s.display.x, 0);
  EXPECT_EQ(s.display.y, 0);
  EXPECT_EQ(s.display.width, 320);
  EXPECT_EQ(s.display.height, 240);
  ASSERT_EQ(s.place.scale, 1);

  // The display opens with the pointer moved to its middle, and the first frame sees it there.
  const ViewState expected{1.5f, 18.5f, -160.0f, -80.0f};
  harness::HeadlessView view;
  ASSERT_TRUE(view.Ready());
  harness::Shot shot;
  const auto match = harness::WaitForFrame(s.x, s.place, view, {expected}, shot);
  ASSERT_TRUE(shot.ok) << "cannot read the screen";
  EXPECT_TRUE(match) << harness::Differences(*shot.frame, view.Draw(expected)) << " pixels differ, first "
                     << harness::FirstDifference(*shot.frame, view.Draw(expected)) << "; status line reads \""
                     << ReadLine(*shot.frame, 0) << "\"";

  ASSERT_TRUE(s.x.Key("Escape"));
  EXPECT_EQ(s.program.WaitForExit(), 0);
  EXPECT_TRUE(WaitForMode(s.x, kDesktop, 1000)) << "the desktop's mode did not come back";
}

// Each ending in turn on one server: the caught ones put the mode back themselves, and for the
// uncaught ones (SIGKILL, a crash) the guardian process does. It then ends too.
TEST_F(DisplayMode, EveryEndingPutsTheDesktopsModeBackWithinASecond) {
  ASSERT_TRUE(harness::BecomeSubreaper());  // the orphaned guardian comes here to be reaped
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);  // the crash below writes no core file
  // (Sanitizer builds: the program leaves a crash to the kernel, see StartInOurMode.)
  struct Case {
    const char* name;
    int signal;    // 0: ended from the display
    int exitCode;
  };
  const Case cases[] = {
      {"Escape", 0, 0},
      {"close request", 0, 0},
      {"SIGTERM", SIGTERM, 0},
      {"SIGINT", SIGINT, 0},
      {"SIGHUP", SIGHUP, 0},
      {"SIGQUIT", SIGQUIT, 0},
      {"SIGKILL", SIGKILL, 128 + SIGKILL},
      {"SIGSEGV", SIGSEGV, 128 + SIGSEGV},
  };
  int restored = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XProgram s(x_);
    ASSERT_NO_FATAL_FAILURE(StartInOurMode(s));
    const std::vector<pid_t> helpers = harness::ChildrenOf(s.program.pid());
    EXPECT_EQ(helpers.size(), 1u) << "one guardian while the mode is set";

    if (c.signal != 0) {
      ASSERT_EQ(kill(s.program.pid(), c.signal), 0);  // the program alone, not its group
    } else if (std::string(c.name) == "Escape") {
      ASSERT_TRUE(s.x.Key("Escape"));
    } else {
      s.x.SendCloseRequest(s.display.id);
    }
    EXPECT_EQ(s.program.WaitForExit(), c.exitCode);
    const bool back = WaitForMode(s.x, kDesktop, 1000);
    EXPECT_TRUE(back) << "the desktop is left at " << ShownMode(s.x.Connection()).first << "x"
                      << ShownMode(s.x.Connection()).second;
    restored += back ? 1 : 0;
    // A guardian that kept the program's X connection open would keep its frozen window up.
    EXPECT_TRUE(harness::WaitUntil([&] { return !s.x.Shown(XServer::IsDisplay); }, 1000))
        << "the program's display is still on screen";
    for (const pid_t helper : helpers) EXPECT_TRUE(harness::WaitGone(helper, 2000)) << "the guardian outlived its work";
  }
  std::printf("the desktop's mode came back after %d of 8 endings\n", restored);
}

// The guardian puts the desktop's mode back only over ours: a mode someone set after ours
// (another program, the person) stays when the program is killed.
TEST_F(DisplayMode, AModeSetByOthersAfterOursIsLeftAlone) {
  ASSERT_TRUE(harness::BecomeSubreaper());
  XProgram s(x_);
  ASSERT_NO_FATAL_FAILURE(StartInOurMode(s));
  const std::vector<pid_t> helpers = harness::ChildrenOf(s.program.pid());
  ASSERT_EQ(helpers.size(), 1u) << "one guardian while the mode is set";
  ASSERT_EQ(kill(s.program.pid(), SIGSTOP), 0);  // no frame may react to the change
  ASSERT_TRUE(harness::SetMode(s.x.Connection(), kSomeoneElses));
  ASSERT_TRUE(WaitForMode(s.x, kSomeoneElses, 1000));
  ASSERT_EQ(kill(s.program.pid(), SIGKILL), 0);
  EXPECT_EQ(s.program.WaitForExit(), 128 + SIGKILL);
  EXPECT_TRUE(harness::WaitGone(helpers[0], 2000)) << "the guardian outlived its work";
  EXPECT_EQ(ShownMode(s.x.Connection()), kSomeoneElses);
  harness::SetMode(s.x.Connection(), kDesktop);
}

// Alt+Enter in the window answered No sets the same mode. Switched back, the desktop's mode and the
// window return; killed, the guardian started with the window puts the mode back.
TEST_F(DisplayMode, AltEnterInTheWindowSetsThe320x240ModeAndItAlwaysComesBack) {
  ASSERT_TRUE(harness::BecomeSubreaper());
  struct Case {
    const char* name;
    int signal;  // 0: switched back by F11, then ended by Escape
    int exitCode;
  };
  const Case cases[] = {{"switched back", 0, 0}, {"SIGKILL", SIGKILL, 128 + SIGKILL}};
  harness::HeadlessView view;
  ASSERT_TRUE(view.Ready());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XProgram s(x_);
    ASSERT_NO_FATAL_FAILURE(s.Ask(VESTIGON_PROGRAM, {"ASAN_OPTIONS=detect_leaks=0:handle_segv=0"}));
    ASSERT_NO_FATAL_FAILURE(s.Open(harness::Reply::No));
    const harness::TopWindow window = s.display;
    const std::vector<pid_t> helpers = harness::ChildrenOf(s.program.pid());
    EXPECT_EQ(helpers.size(), 1u) << "one guardian from the window on";
    const harness::Shot before = harness::WaitForStillFrame(s.x, s.place);
    const auto state = harness::ShownState(before, view);
    ASSERT_TRUE(state) << "the window shows no state of the view";

    ASSERT_TRUE(s.x.Key("alt+Return"));
    ASSERT_TRUE(WaitForMode(s.x, kOurs, harness::kWaitMs)) << "the mode never changed; output: " << s.program.Output();
    const auto full = s.x.WaitForWindow([](const harness::TopWindow& w) {
      return XServer::IsDisplay(w) && w.x == 0 && w.y == 0 && w.width == 320 && w.height == 240;
    });
    ASSERT_TRUE(full) << "the display does not fill the 320x240 mode";
    s.display = *full;
    s.place = harness::PlacementIn(s.display);
    harness::Shot shot;
    EXPECT_TRUE(harness::WaitForFrame(s.x, s.place, view, {*state}, shot)) << "the view turned or is not shown";

    if (c.signal != 0) {
      ASSERT_EQ(kill(s.program.pid(), c.signal), 0);
      EXPECT_EQ(s.program.WaitForExit(), c.exitCode);
      EXPECT_TRUE(WaitForMode(s.x, kDesktop, 1000)) << "the guardian did not put the desktop's mode back";
    } else {
      ASSERT_TRUE(s.x.Key("F11"));
      EXPECT_TRUE(WaitForMode(s.x, kDesktop, harness::kWaitMs)) << "the desktop's mode did not come back";
      EXPECT_TRUE(s.x.WaitForWindow([&](const harness::TopWindow& w) {
        return XServer::IsDisplay(w) && static_cast<const harness::Rect&>(w) == window;
      })) << "the window did not come back to its place and size";
      ASSERT_TRUE(s.x.Key("Escape"));
      EXPECT_EQ(s.program.WaitForExit(), 0);
    }
    for (const pid_t helper : helpers) EXPECT_TRUE(harness::WaitGone(helper, 2000)) << "the guardian outlived its work";
  }
}

}  // namespace
