// The arm64 program, emulated, in a real window on Xvfb: the question, the window showing the
// headless frame of this machine's build, a pointer move that turns it, W that walks, Escape.
#include <gtest/gtest.h>  // before Xlib, whose None and Bool are macros

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>

#include "emulated.h"
#include "harness/walking.h"
#include "support/screen_text.h"

namespace {

using arm64::EmulatedSession;
using harness::Reply;
using harness::ViewState;
using Move = harness::PointerMove;

constexpr ViewState kFirstFullScreenFrame{1.5f, 18.5f, -160.0f, -80.0f};

// Full screen on a screen `width` x `height`, answered Yes by Return with the pointer resting over
// the box: the display opens with the pointer in its middle, and its first frame sees it there.
void OpenFullScreen(EmulatedSession& s, int width, int height) {
  ASSERT_NO_FATAL_FAILURE(s.Launch(width, height));
  ASSERT_NO_FATAL_FAILURE(s.AnswerYesWithPointerAt(s.box.CentreX(), s.box.CentreY()));
  ASSERT_NO_FATAL_FAILURE(s.WaitForDisplay(false));
}

void ExpectEndsWithZeroOnEscape(EmulatedSession& s) {
  ASSERT_TRUE(s.x.Key("Escape"));
  EXPECT_EQ(s.program.WaitForExit(arm64::kWaitMs), 0);
  EXPECT_EQ(s.program.Output(), "");
}

TEST(Arm64Window, DecliningTheQuestionEndsWithZeroAndNoWindow) {
  for (const Reply reply : {Reply::Cancel, Reply::Escape}) {
    SCOPED_TRACE(reply == Reply::Cancel ? "Cancel" : "Escape");
    EmulatedSession s;
    ASSERT_NO_FATAL_FAILURE(s.Launch(640, 480));
    EXPECT_EQ(s.box.name, "Vestigon");
    ASSERT_TRUE(harness::AnswerQuestion(s.x, s.box, reply));
    bool displayShown = false;
    const bool ended = harness::WaitUntil(
        [&] {
          displayShown = displayShown || s.x.Shown(harness::XServer::IsDisplay);
          return s.program.WaitForExit(0).has_value();
        },
        arm64::kWaitMs);
    ASSERT_TRUE(ended) << "still running after the answer";
    EXPECT_EQ(s.program.WaitForExit(0), 0);
    EXPECT_FALSE(displayShown);
    EXPECT_EQ(s.program.Output(), "");
  }
}

// No: a 320 x 240 window centred on the screen, showing exactly the frame this machine's headless
// build draws for the state the program is in: another processor's arithmetic, the same pixels.
TEST(Arm64Window, NoOpensA320x240WindowShowingTheHeadlessFrame) {
  harness::HeadlessView view;
  ASSERT_TRUE(view.Ready());
  EmulatedSession s;
  ASSERT_NO_FATAL_FAILURE(s.Launch(640, 480));
  std::pair<int, int> no;
  ASSERT_NO_FATAL_FAILURE(s.ClickButton(Reply::No, no));
  ASSERT_NO_FATAL_FAILURE(s.WaitForDisplay(false));
  EXPECT_EQ(s.display.name, "Vestigon");
  EXPECT_EQ(s.display.width, 320);
  EXPECT_EQ(s.display.height, 240);
  EXPECT_EQ(s.display.x, 160);
  EXPECT_EQ(s.display.y, 120);
  ASSERT_EQ(s.place.scale, 1);

  const ViewState expected = s.FirstSeenFrom(no.first, no.second);
  harness::Shot shot;
  const auto match = harness::WaitForFrame(s.x, s.place, view, {expected}, shot, 10000);
  ASSERT_TRUE(shot.ok) << "cannot read the screen";
  EXPECT_TRUE(match) << "expected " << harness::Describe(expected) << "; "
                     << harness::Differences(*shot.frame, view.Draw(expected)) << " pixels differ, first "
                     << harness::FirstDifference(*shot.frame, view.Draw(expected)) << "; status line reads \""
                     << ReadLine(*shot.frame, 0) << "\"";
  EXPECT_EQ(harness::StatusYaw(*shot.frame), static_cast<double>(expected.yaw));
  ASSERT_NO_FATAL_FAILURE(ExpectEndsWithZeroOnEscape(s));
}

// Scaled by 2 on 640 x 480: two screen pixels are one display pixel, one degree of turn.
TEST(Arm64Window, APointerMoveTurnsAndTiltsTheViewByTheDisplayPixelsMoved) {
  harness::HeadlessView view;
  ASSERT_TRUE(view.Ready());
  EmulatedSession s;
  ASSERT_NO_FATAL_FAILURE(OpenFullScreen(s, 640, 480));
  ASSERT_EQ(s.place.scale, 2);
  ViewState state = kFirstFullScreenFrame;
  harness::Shot shot;
  ASSERT_TRUE(harness::WaitForFrame(s.x, s.place, view, {state}, shot, 10000)) << "not the first frame's state";

  for (const Move& m : {Move{2, 0, 1, 0}, Move{-40, -60, -20, 30}, Move{74, 40, 37, -20}}) {
    SCOPED_TRACE("move " + std::to_string(m.mx) + ", " + std::to_string(m.my));
    bool verticalLost = false;
    ASSERT_NO_FATAL_FAILURE(s.Look(view, m, state, shot, verticalLost));
    EXPECT_EQ(harness::StatusYaw(*shot.frame), static_cast<double>(state.yaw));
    if (verticalLost) RecordProperty("vertical_part_lost", 1);
  }
  ASSERT_NO_FATAL_FAILURE(ExpectEndsWithZeroOnEscape(s));
}

// The still picture after W was held down the open row is the headless frame after some whole
// number of steps.
TEST(Arm64Window, HoldingWWalksWholeStepsAlongTheView) {
  using harness::kAlongTheRow;
  using harness::kStepsToTheWall;
  harness::HeadlessView view;
  ASSERT_TRUE(view.Ready());
  EmulatedSession s;
  ASSERT_NO_FATAL_FAILURE(OpenFullScreen(s, 320, 240));
  ASSERT_NO_FATAL_FAILURE(s.TurnTo(kAlongTheRow));
  const ViewState start{1.5f, 18.5f, kAlongTheRow, -80.0f};
  harness::Shot shot;
  ASSERT_TRUE(harness::WaitForFrame(s.x, s.place, view, {start}, shot, 10000)) << "not turned along the row";

  harness::Shot still;
  ASSERT_NO_FATAL_FAILURE(s.HoldUntilStill("w", 300, still));
  int steps = 0;
  ASSERT_TRUE(harness::StepsWalked(view, *still.frame, start, kStepsToTheWall + 1, steps));
  EXPECT_GT(steps, 0);
  EXPECT_LT(steps, kStepsToTheWall) << "the key was never let go";
  RecordProperty("steps", steps);
  ASSERT_NO_FATAL_FAILURE(ExpectEndsWithZeroOnEscape(s));
}

// Time-bound: the status line counts the 62.5 ticks a second as 62 or 63. Under the emulator the
// pace is the emulator's and the machine's, not the program's, so there it is not asked.
TEST(Arm64Window, TheStatusLineCountsSixtyTwoOrSixtyThreeFramesASecond) {
  if (arm64::Emulated()) {
    GTEST_SKIP() << "time-bound: under " VESTIGON_ARM64_EMULATOR " the frames' pace is the emulator's";
  }
  EmulatedSession s;
  ASSERT_NO_FATAL_FAILURE(OpenFullScreen(s, 320, 240));
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  const harness::Shot shot = harness::TakeShot(s.x, s.place);
  ASSERT_TRUE(shot.ok);
  const std::string line = ReadLine(*shot.frame, 0);
  ASSERT_EQ(line.rfind("FPS: ", 0), 0u) << line;
  const int fps = std::atoi(line.c_str() + 5);
  EXPECT_TRUE(fps == 62 || fps == 63) << line;
  ASSERT_NO_FATAL_FAILURE(ExpectEndsWithZeroOnEscape(s));
}

}  // namespace
