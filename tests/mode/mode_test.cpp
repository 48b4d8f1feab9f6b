// The real display mode on an X server that can change it (Xorg, dummy driver): set by Yes, always put back.
#include <gtest/gtest.h>  // before Xlib, whose None and Bool are macros

#include <X11/extensions/Xrandr.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "harness/x_session.h"
#include "support/screen_text.h"

namespace {

using harness::ViewState;
using harness::XProgram;
using harness::XServer;

constexpr std::pair<int, int> kDesktop{1024, 768};
constexpr std::pair<int, int> kOurs{320, 240};
constexpr std::pair<int, int> kSomeoneElses{640, 480};

// The mode the screen shows now (its first active CRTC's); (0, 0) when it cannot be read.
std::pair<int, int> ShownMode(Display* display) {
  std::pair<int, int> size{0, 0};
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
  if (!resources) return size;
  for (int c = 0; c < resources->ncrtc && size.first == 0; ++c) {
    XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[c]);
    if (!crtc) continue;
    for (int m = 0; m < resources->nmode && crtc->mode != 0; ++m) {
      if (resources->modes[m].id == crtc->mode) {
        size = {static_cast<int>(resources->modes[m].width), static_cast<int>(resources->modes[m].height)};
      }
    }
    XRRFreeCrtcInfo(crtc);
  }
  XRRFreeScreenResources(resources);
  return size;
}

// Sets the first active CRTC to the mode of `size`, as another program (or the person) would.
bool SetMode(Display* display, std::pair<int, int> size) {
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
  if (!resources) return false;
  bool set = false;
  for (int c = 0; c < resources->ncrtc && !set; ++c) {
    XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[c]);
    if (!crtc) continue;
    for (int m = 0; m < resources->nmode && crtc->mode != 0 && !set; ++m) {
      const XRRModeInfo& mode = resources->modes[m];
      if (static_cast<int>(mode.width) != size.first || static_cast<int>(mode.height) != size.second) continue;
      // The screen must hold the CRTC first: grow it to the mode's size.
      const int screen = DefaultScreen(display);
      XRRSetScreenSize(display, DefaultRootWindow(display), size.first, size.second,
                       DisplayWidthMM(display, screen), DisplayHeightMM(display, screen));
      set = XRRSetCrtcConfig(display, resources, resources->crtcs[c], CurrentTime, crtc->x, crtc->y, mode.id,
                             crtc->rotation, crtc->outputs, crtc->noutput) == Success;
    }
    XRRFreeCrtcInfo(crtc);
  }
  XRRFreeScreenResources(resources);
  XSync(display, False);
  return set;
}

bool WaitForMode(const XServer& x, std::pair<int, int> mode, int timeoutMs) {
  return harness::WaitUntil([&] { return ShownMode(x.Connection()) == mode; }, timeoutMs);
}

// A private Xorg of the test's own: its configuration from the build tree, its log there too.
bool StartDummyServer(XServer& x) {
  const std::string dir = VESTIGON_XORG_DIR;
  const std::string log = dir + "/xorg-" + std::to_string(getpid()) + ".log";
  return x.StartCommand({"Xorg", "-config", dir + "/xorg.conf", "-configdir", dir + "/conf.d", "-noreset",
                         "-nolisten", "tcp", "-logfile", log},
                        20000) &&
         ShownMode(x.Connection()) == kDesktop;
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
    int exitCode;  // -1: killed by the signal
  };
  const Case cases[] = {
      {"Escape", 0, 0},         {"close request", 0, 0}, {"SIGTERM", SIGTERM, 0}, {"SIGINT", SIGINT, 0},
      {"SIGHUP", SIGHUP, 0},    {"SIGQUIT", SIGQUIT, 0}, {"SIGKILL", SIGKILL, -1}, {"SIGSEGV", SIGSEGV, -1},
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
  ASSERT_TRUE(SetMode(s.x.Connection(), kSomeoneElses));
  ASSERT_TRUE(WaitForMode(s.x, kSomeoneElses, 1000));
  ASSERT_EQ(kill(s.program.pid(), SIGKILL), 0);
  EXPECT_EQ(s.program.WaitForExit(), -1);
  EXPECT_TRUE(harness::WaitGone(helpers[0], 2000)) << "the guardian outlived its work";
  EXPECT_EQ(ShownMode(s.x.Connection()), kSomeoneElses);
  SetMode(s.x.Connection(), kDesktop);
}

}  // namespace
