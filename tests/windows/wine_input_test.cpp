// Input to vestigon.exe under Wine: W walks whole steps, the mouse turns and tilts by the display
// pixels moved, and Escape held since before the display opened is no press.
#include <gtest/gtest.h>  // before Xlib, whose None and Bool are macros

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/screen_text.h"
#include "wine.h"

namespace {

using harness::ViewState;
using wine::WineSession;
using Ms = std::chrono::milliseconds;

class WineInput : public wine::WineTest {};

// Full screen on a screen `width` x `height`, answered Yes by Return with the pointer resting over
// the box: the display opens with the pointer in its middle, and its first frame sees it there.
void OpenFullScreen(WineSession& s, int width, int height) {
  ASSERT_NO_FATAL_FAILURE(s.Launch(width, height));
  ASSERT_NO_FATAL_FAILURE(s.AnswerYesWithPointerAt(s.box.CentreX(), s.box.CentreY()));
  ASSERT_NO_FATAL_FAILURE(s.WaitForDisplay(false));
}

constexpr ViewState kFirstFrame{1.5f, 18.5f, -160.0f, -80.0f};

// Screen pixels of one motion from the centre, and the display pixels the program should see:
// yaw - turn, horizon + tilt. Scaled by 3, three screen pixels are one display pixel.
struct Move {
  int mx, my;
  int turn, tilt;
};

// As on Linux (tests/x11/look_test.cpp): a move may be seen whole, with its vertical part lost
// between the two reads of the y delta, or lost whole (then it is made again).
TEST_F(WineInput, APointerMoveTurnsAndTiltsTheViewByTheDisplayPixelsMoved) {
  harness::HeadlessView view;
  ASSERT_TRUE(view.Ready());
  WineSession s;
  ASSERT_NO_FATAL_FAILURE(OpenFullScreen(s, 960, 720));
  ASSERT_EQ(s.place.scale, 3);
  ViewState state = kFirstFrame;
  harness::Shot shot;
  ASSERT_TRUE(harness::WaitForFrame(s.x, s.place, view, {state}, shot, 10000)) << "not the first frame's state";

  for (const Move& m : {Move{3, 0, 1, 0}, Move{3, -3, 1, 1}, Move{-30, -60, -10, 20}, Move{111, 90, 37, -30}}) {
    SCOPED_TRACE("move " + std::to_string(m.mx) + ", " + std::to_string(m.my));
    ViewState whole = state;
    whole.yaw = state.yaw - static_cast<float>(m.turn);
    whole.horizon = std::clamp(state.horizon + static_cast<float>(m.tilt), -80.0f, 240.0f);
    ViewState turnOnly = whole;
    turnOnly.horizon = state.horizon;
    const std::vector<ViewState> outcomes{whole, turnOnly};
    std::optional<size_t> seen;
    for (int attempt = 0; attempt < 3 && !seen; ++attempt) {
      ASSERT_TRUE(s.MovePointerBy(m.mx, m.my));
      seen = harness::WaitForFrame(s.x, s.place, view, outcomes, shot, 3000);
      if (!seen) {
        ASSERT_EQ(harness::Differences(*shot.frame, view.Draw(state)), 0)
            << "neither the state before " << harness::Describe(state) << " nor after " << harness::Describe(whole)
            << "; status line reads \"" << ReadLine(*shot.frame, 0) << "\"";
        ASSERT_EQ(s.x.Pointer(), s.OnScreen(160, 120)) << "the program stopped re-centring the pointer";
      }
    }
    ASSERT_TRUE(seen) << "the move was never seen";
    state = outcomes[*seen];
    // The status line reads as on Linux: "FPS: <n> | PYAW: <yaw>", the heading with six decimals.
    const std::string line = ReadLine(*shot.frame, 0);
    EXPECT_EQ(line.substr(line.find(" | ")), " | PYAW: " + std::to_string(static_cast<double>(state.yaw))) << line;
    if (*seen != 0) RecordProperty("vertical_part_lost", 1);
  }
  ASSERT_TRUE(s.x.Key("Escape"));
  EXPECT_EQ(s.Exit(), 0);
}

// From the start at yaw -60 the forward step, along yaw - 30 = -90, runs down the open row ix = 1
// towards the wall at y 1: 420 steps. The still picture after W was held must be the headless
// frame after some whole number of them.
TEST_F(WineInput, HoldingWWalksWholeStepsAlongTheView) {
  constexpr float kAlongTheRow = -60.0f;
  constexpr int kStepsToTheWall = 420;
  harness::HeadlessView view;
  ASSERT_TRUE(view.Ready());
  WineSession s;
  ASSERT_NO_FATAL_FAILURE(OpenFullScreen(s, 320, 240));
  ASSERT_NO_FATAL_FAILURE(s.TurnTo(kAlongTheRow));
  const ViewState start{1.5f, 18.5f, kAlongTheRow, -80.0f};
  harness::Shot shot;
  ASSERT_TRUE(harness::WaitForFrame(s.x, s.place, view, {start}, shot)) << "not turned along the row";

  ASSERT_TRUE(s.x.KeyDown("w"));
  std::this_thread::sleep_for(Ms(300));
  ASSERT_TRUE(s.x.KeyUp("w"));
  const harness::Shot still = harness::WaitForStillFrame(s.x, s.place);
  ASSERT_TRUE(still.ok) << "the picture never came to rest";
  std::optional<int> steps;
  ViewState walked = start;
  for (int k = 1; k <= kStepsToTheWall + 1 && !steps; ++k) {
    walked = view.StepForward(walked);
    if (harness::Differences(*still.frame, view.Draw(walked)) == 0) steps = k;
  }
  ASSERT_TRUE(steps) << "the picture is no frame after 1 to " << kStepsToTheWall + 1
                     << " forward steps; status line reads \"" << ReadLine(*still.frame, 0) << "\"";
  EXPECT_LT(*steps, kStepsToTheWall) << "the key was never let go";
  RecordProperty("steps", *steps);

  ASSERT_TRUE(s.x.Key("Escape"));
  EXPECT_EQ(s.Exit(), 0);
}

// Escape pressed after the question was answered but before the display opened, and held: the
// display finds it down when it first gets the focus, and repeats of it are no press either.
// Only a fresh press ends the program.
TEST_F(WineInput, EscapeHeldSinceBeforeTheDisplayOpenedIsNoPress) {
  WineSession s;
  ASSERT_NO_FATAL_FAILURE(s.Launch(640, 480));
  const auto no = harness::ButtonPoint(s.x, s.box, harness::Reply::No);
  ASSERT_TRUE(no) << "the question box shows no three buttons";
  ASSERT_TRUE(s.x.Click(no->first, no->second));
  // Not into the box: it could take Escape for Cancel.
  ASSERT_TRUE(harness::WaitUntil([&] { return !s.x.Shown([&](const auto& w) { return w.id == s.box.id; }); },
                                 wine::kWaitMs));
  ASSERT_TRUE(s.x.KeyDown("Escape"));
  ASSERT_FALSE(s.x.Shown(s.IsDisplay())) << "the display opened before Escape went down: nothing tested";
  ASSERT_NO_FATAL_FAILURE(s.WaitForDisplay(false));
  // Long enough for the focus to be taken in and the key to repeat many times.
  EXPECT_FALSE(s.program.WaitForExit(2000).has_value()) << "a key held since before the display counted as a press";
  ASSERT_TRUE(s.x.KeyUp("Escape"));
  EXPECT_FALSE(s.program.WaitForExit(300).has_value());
  ASSERT_TRUE(s.x.Key("Escape"));
  EXPECT_EQ(s.Exit(), 0);
}

}  // namespace
