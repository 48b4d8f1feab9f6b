// vestigon.exe under Wine on an X server: the question, the window and full screen showing the
// headless frame, the endings, a failure to start, and a doubled system DPI.
#include <gtest/gtest.h>  // before Xlib, whose None and Bool are macros

#include <algorithm>
#include <string>
#include <utility>

#include "support/screen_text.h"
#include "wine.h"

namespace {

using harness::Reply;
using harness::ViewState;
using wine::WineSession;

class WineWindow : public wine::WineTest {};

// Every answer that declines: exit code 0 before any display was shown, and nothing said.
TEST_F(WineWindow, DecliningTheQuestionEndsWithZeroAndNoWindow) {
  for (const Reply reply : {Reply::Cancel, Reply::Escape}) {
    SCOPED_TRACE(reply == Reply::Cancel ? "Cancel" : "Escape");
    WineSession s;
    ASSERT_NO_FATAL_FAILURE(s.Launch(640, 480));
    const auto isDisplay = s.IsDisplay();
    ASSERT_TRUE(harness::AnswerQuestion(s.x, s.box, reply));
    bool displayShown = false;
    const bool ended = harness::WaitUntil(
        [&] {
          displayShown = displayShown || s.x.Shown(isDisplay);
          return s.program.WaitForExit(0).has_value();
        },
        wine::kWaitMs);
    ASSERT_TRUE(ended) << "still running after the answer";
    EXPECT_EQ(s.program.WaitForExit(0), 0);
    EXPECT_FALSE(displayShown);
    EXPECT_EQ(s.program.Output(), "");
    ASSERT_TRUE(wine::ServerEnded());
  }
}

// No clicked: the window open, and `at` where the pointer rested when it opened.
void OpenWindow(WineSession& s, std::pair<int, int>& at) {
  ASSERT_NO_FATAL_FAILURE(s.ClickButton(Reply::No, at));
  ASSERT_NO_FATAL_FAILURE(s.WaitForDisplay(false));
}

// Waits for the picture of `expected` in the display; fails saying how far it is from it.
void ExpectFrame(const WineSession& s, const ViewState& expected, int scale) {
  harness::HeadlessView view;
  ASSERT_TRUE(view.Ready());
  harness::Shot shot;
  const auto match = harness::WaitForFrame(s.x, s.place, view, {expected}, shot, 10000);
  ASSERT_TRUE(shot.ok) << "cannot read the screen";
  EXPECT_EQ(shot.uneven, 0) << "display pixels not shown as whole " << scale << "x" << scale << " blocks";
  EXPECT_TRUE(match) << "expected " << harness::Describe(expected) << "; "
                     << harness::Differences(*shot.frame, view.Draw(expected)) << " pixels differ, first "
                     << harness::FirstDifference(*shot.frame, view.Draw(expected)) << "; status line reads \""
                     << ReadLine(*shot.frame, 0) << "\"";
  EXPECT_EQ(harness::StatusYaw(*shot.frame), static_cast<double>(expected.yaw));
}

// No: a 320 x 240 window (no window manager runs, so the X window is the client area) showing the
// frame the headless build draws for the state, unscaled.
TEST_F(WineWindow, NoOpensA320x240WindowShowingTheHeadlessFrame) {
  WineSession s;
  ASSERT_NO_FATAL_FAILURE(s.Launch(640, 480));
  std::pair<int, int> no;
  ASSERT_NO_FATAL_FAILURE(OpenWindow(s, no));
  EXPECT_EQ(s.display.name, "Vestigon");
  EXPECT_EQ(s.display.width, 320);
  EXPECT_EQ(s.display.height, 240);
  ASSERT_EQ(s.place.scale, 1);

  ASSERT_NO_FATAL_FAILURE(ExpectFrame(s, s.FirstSeenFrom(no.first, no.second), 1));

  ASSERT_TRUE(s.x.Key("Escape"));
  EXPECT_EQ(s.Exit(), 0);
  EXPECT_EQ(s.program.Output(), "");
}

// Yes on a screen without a 320 x 240 mode (Xvfb has one mode): the display covers the screen and
// shows the frame scaled by the largest whole factor, centred; the pointer is moved to its middle.
TEST_F(WineWindow, YesCoversTheScreenWithTheFrameScaled) {
  WineSession s;
  ASSERT_NO_FATAL_FAILURE(s.Launch(1024, 768));
  ASSERT_NO_FATAL_FAILURE(s.AnswerYesWithPointerAt(s.box.CentreX(), s.box.CentreY()));
  ASSERT_NO_FATAL_FAILURE(s.WaitForDisplay(false));
  ASSERT_NO_FATAL_FAILURE(wine::ExpectCoversScreen(s, 1024, 768, 3));
  ASSERT_NO_FATAL_FAILURE(ExpectFrame(s, {1.5f, 18.5f, -160.0f, -80.0f}, 3));

  ASSERT_TRUE(s.x.Key("Escape"));
  EXPECT_EQ(s.Exit(), 0);
  EXPECT_EQ(s.program.Output(), "");
}

// Waits for the display at `want` (screen position and size) and places the picture in it.
void WaitForDisplayAt(WineSession& s, const harness::Rect& want) {
  const auto isDisplay = s.IsDisplay();
  const auto found = s.x.WaitForWindow(
      [&](const harness::TopWindow& w) { return isDisplay(w) && static_cast<const harness::Rect&>(w) == want; },
      wine::kWaitMs);
  ASSERT_TRUE(found) << "the display never came to " << want.width << "x" << want.height << " at (" << want.x << ", "
                     << want.y << ")";
  s.display = *found;
  s.place = harness::PlacementIn(s.display);
}

// The window resized from outside (no window manager runs: on the X window itself), then Alt+Enter
// to full screen and F11 back: the picture at the largest whole factor each time, the view unturned,
// the mouse look by the screen pixels over the factor, the window back at its size and place.
TEST_F(WineWindow, TheResizedWindowGoesFullScreenAndBackWithTheViewUnturned) {
  // Seen in the Debian 13 root, not yet understood: under Wine 10 with no window manager, after a
  // size set on the window from outside the window showed no whole-factor picture; Wine 8 does.
  if (wine::MajorVersion() >= 10) GTEST_SKIP() << "Wine 10 without a window manager: a window resized from outside";
  harness::HeadlessView view;
  ASSERT_TRUE(view.Ready());
  WineSession s;
  ASSERT_NO_FATAL_FAILURE(s.Launch(1280, 960));
  ASSERT_NO_FATAL_FAILURE(s.Open(Reply::No));
  const harness::Shot still = harness::WaitForStillFrame(s.x, s.place, 200, wine::kWaitMs);
  auto state = harness::ShownState(still, view);
  ASSERT_TRUE(state) << "the window shows no state of the view";

  const std::string id = std::to_string(s.display.id);
  const harness::Rect window{30, 40, 960, 720};
  ASSERT_TRUE(s.x.Xdotool({"windowsize", id, "960", "720"}));
  ASSERT_TRUE(s.x.Xdotool({"windowmove", id, "30", "40"}));
  ASSERT_NO_FATAL_FAILURE(WaitForDisplayAt(s, window));
  ASSERT_EQ(s.place.scale, 3);
  ASSERT_NO_FATAL_FAILURE(ExpectFrame(s, *state, 3));
  ASSERT_TRUE(harness::WaitUntil([&] { return s.x.Pointer() == s.OnScreen(160, 120); }, wine::kWaitMs));
  harness::Shot shot;
  bool verticalLost = false;
  ASSERT_NO_FATAL_FAILURE(s.Look(view, {30, -15, 10, 5}, *state, shot, verticalLost));

  ASSERT_TRUE(s.x.Key("alt+Return"));
  ASSERT_NO_FATAL_FAILURE(WaitForDisplayAt(s, {0, 0, 1280, 960}));
  ASSERT_EQ(s.place.scale, 4);
  ASSERT_NO_FATAL_FAILURE(ExpectFrame(s, *state, 4));

  ASSERT_TRUE(s.x.Key("F11"));
  ASSERT_NO_FATAL_FAILURE(WaitForDisplayAt(s, window));
  ASSERT_NO_FATAL_FAILURE(ExpectFrame(s, *state, 3));
  ASSERT_TRUE(harness::WaitUntil([&] { return s.x.Pointer() == s.OnScreen(160, 120); }, wine::kWaitMs));
  ASSERT_NO_FATAL_FAILURE(s.Look(view, {-30, 0, -10, 0}, *state, shot, verticalLost));

  ASSERT_TRUE(s.x.Key("Escape"));
  EXPECT_EQ(s.Exit(), 0);
  EXPECT_EQ(s.program.Output(), "");
}

// Escape and the close box (WM_DELETE_WINDOW, as a window manager sends it) end the frames with 0.
TEST_F(WineWindow, EscapeOrACloseRequestEndsWithZero) {
  for (const bool escape : {true, false}) {
    SCOPED_TRACE(escape ? "Escape" : "close request");
    WineSession s;
    ASSERT_NO_FATAL_FAILURE(s.Launch(640, 480));
    ASSERT_NO_FATAL_FAILURE(s.Open(Reply::No));
    ASSERT_TRUE(harness::WaitUntil([&] { return s.ShownYaw().has_value(); })) << "no frame shown";
    if (escape) {
      ASSERT_TRUE(s.x.Key("Escape"));
    } else {
      s.x.SendCloseRequest(s.display.id);
    }
    EXPECT_EQ(s.Exit(), 0);
    EXPECT_EQ(s.program.Output(), "");
    ASSERT_TRUE(wine::ServerEnded());
  }
}

// A failure to start says one line of the program's own on standard error, which is a file here,
// so no error box waits for a click, and ends with 1.
TEST_F(WineWindow, AnUnknownVideoDriverSaysOneLineAndEndsWithOne) {
  harness::XServer x;
  ASSERT_TRUE(x.Start(640, 480)) << "Xvfb did not start";
  ASSERT_TRUE(wine::Built(wine::WindowsFile("vestigon.exe")));
  harness::ProgramRun program;
  ASSERT_TRUE(program.StartCommand(wine::Environment(x.Name(), {"SDL_VIDEODRIVER=nonexistent"}),
                                   {"wine", wine::WindowsFile("vestigon.exe")}));
  EXPECT_EQ(program.WaitForExit(wine::kWaitMs), 1);
  const std::string output = program.Output();
  EXPECT_EQ(output.rfind("vestigon: ", 0), 0u) << output;
  EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
  EXPECT_EQ(output.back(), '\n') << output;
  EXPECT_FALSE(x.Shown(wine::IsProgramWindow)) << "a box or window is on screen";
}

// LogPixels back at Windows' 96 however the test ends.
struct SystemDpi {
  explicit SystemDpi(int dpi) { set = wine::SetLogPixels(dpi); }
  ~SystemDpi() { EXPECT_TRUE(wine::SetLogPixels(96)) << "LogPixels not put back to 96"; }
  bool set = false;
};

// At 200 % (LogPixels 192) the per-monitor-aware program sizes its window in the monitor's pixels:
// twice 320 x 240, the frame in 2 x 2 blocks.
TEST_F(WineWindow, AtTwiceTheSystemDpiTheWindowAndItsPictureAreDoubled) {
  const SystemDpi dpi(192);
  ASSERT_TRUE(dpi.set) << "cannot set LogPixels";
  WineSession s;
  ASSERT_NO_FATAL_FAILURE(s.Launch(1024, 768));
  std::pair<int, int> no;
  ASSERT_NO_FATAL_FAILURE(OpenWindow(s, no));
  EXPECT_EQ(s.display.width, 640);
  EXPECT_EQ(s.display.height, 480);
  ASSERT_EQ(s.place.scale, 2);
  // Two screen pixels are one display pixel: the first deltas are half the pointer's offset.
  ASSERT_NO_FATAL_FAILURE(ExpectFrame(s, s.FirstSeenFrom(no.first, no.second), 2));

  ASSERT_TRUE(s.x.Key("Escape"));
  EXPECT_EQ(s.Exit(), 0);
}

}  // namespace
