// Input to vestigon.exe under Wine: W walks whole steps, the mouse turns and tilts by the display
// pixels moved, and Escape held since before the display opened is no press.
#include <gtest/gtest.h>  // before Xlib, whose None and Bool are macros

#include <string>
#include <utility>

#include "harness/hold_file.h"
#include "harness/walking.h"
#include "support/screen_text.h"
#include "wine.h"

namespace {

using harness::ViewState;
using wine::WineSession;

class WineInput : public wine::WineTest {};

// Full screen on a screen `width` x `height`, answered Yes by Return with the pointer resting over
// the box: the display opens with the pointer in its middle, and its first frame sees it there.
void OpenFullScreen(WineSession& s, int width, int height) {
  ASSERT_NO_FATAL_FAILURE(s.Launch(width, height));
  ASSERT_NO_FATAL_FAILURE(s.AnswerYesWithPointerAt(s.box.CentreX(), s.box.CentreY()));
  ASSERT_NO_FATAL_FAILURE(s.WaitForDisplay(false));
}

constexpr ViewState kFirstFrame{1.5f, 18.5f, -160.0f, -80.0f};

using harness::kAlongTheRow;
constexpr int kStepsToTheWall = 420;

using Move = harness::PointerMove;

// As on Linux (tests/x11/look_test.cpp), scaled by 3: three screen pixels are one display pixel.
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
    bool verticalLost = false;
    ASSERT_NO_FATAL_FAILURE(s.Look(view, m, state, shot, verticalLost));
    // The status line reads as on Linux: "FPS: <n> | PYAW: <yaw>", the heading with six decimals.
    const std::string line = ReadLine(*shot.frame, 0);
    EXPECT_EQ(line.substr(line.find(" | ")), " | PYAW: " + std::to_string(static_cast<double>(state.yaw))) << line;
    if (verticalLost) RecordProperty("vertical_part_lost", 1);
  }
  ASSERT_TRUE(s.x.Key("Escape"));
  EXPECT_EQ(s.Exit(), 0);
}

// The still picture after W was held must be the headless frame after some whole number of
// forward steps.
TEST_F(WineInput, HoldingWWalksWholeStepsAlongTheView) {
  harness::HeadlessView view;
  ASSERT_TRUE(view.Ready());
  WineSession s;
  ASSERT_NO_FATAL_FAILURE(OpenFullScreen(s, 320, 240));
  ASSERT_NO_FATAL_FAILURE(s.TurnTo(kAlongTheRow));
  const ViewState start{1.5f, 18.5f, kAlongTheRow, -80.0f};
  harness::Shot shot;
  ASSERT_TRUE(harness::WaitForFrame(s.x, s.place, view, {start}, shot)) << "not turned along the row";

  harness::Shot still;
  ASSERT_NO_FATAL_FAILURE(s.HoldUntilStill("w", 300, still));
  int steps = 0;
  ASSERT_TRUE(harness::StepsWalked(view, *still.frame, start, kStepsToTheWall + 1, steps));
  EXPECT_LT(steps, kStepsToTheWall) << "the key was never let go";
  RecordProperty("steps", steps);

  ASSERT_TRUE(s.x.Key("Escape"));
  EXPECT_EQ(s.Exit(), 0);
}

// The key stays down; only the focus moves to another window: the view stops walking, long before
// the wall would stop it, and the focus's return does not turn it.
TEST_F(WineInput, AHeldKeyStopsWalkingWhenTheFocusMovesAway) {
  // Seen in the Debian 13 root: under Wine 10, with no window manager, the focus given to another X
  // window left the program walking to the end of the wait; under Wine 8 (and on Windows) it stops.
  if (wine::MajorVersion() >= 10) GTEST_SKIP() << "Wine 10 without a window manager: the focus moved by another X client";
  harness::HeadlessView view;
  ASSERT_TRUE(view.Ready());
  WineSession s;
  ASSERT_NO_FATAL_FAILURE(s.Launch(640, 480));
  ASSERT_NO_FATAL_FAILURE(s.Open(harness::Reply::No, false));
  ASSERT_NO_FATAL_FAILURE(s.TurnTo(kAlongTheRow));
  const harness::Shot turned = harness::WaitForStillFrame(s.x, s.place, 200, wine::kWaitMs);
  const auto start = harness::ShownState(turned, view);
  ASSERT_TRUE(start) << "the window shows no state of the view";
  const Window elsewhere = s.x.CreateFocusWindow();

  ASSERT_TRUE(s.x.KeyDown("w"));
  EXPECT_TRUE(harness::WaitUntil([&] {
    const harness::Shot now = harness::TakeShot(s.x, s.place);
    return now.ok && harness::Differences(*now.frame, view.Draw(*start)) != 0;
  })) << "holding W does not walk";
  ASSERT_TRUE(s.x.MoveFocus(elsewhere));
  const harness::Shot still = harness::WaitForStillFrame(s.x, s.place, 300, 5000);
  ASSERT_TRUE(still.ok) << "still walking after the focus moved away";
  ASSERT_TRUE(s.x.KeyUp("w"));
  int steps = 0;
  ASSERT_TRUE(harness::StepsWalked(view, *still.frame, *start, kStepsToTheWall + 1, steps));
  EXPECT_LT(steps, kStepsToTheWall) << "it may have stopped at the wall instead";

  ASSERT_TRUE(s.x.MoveFocus(s.display.id));
  const harness::Shot back = harness::WaitForStillFrame(s.x, s.place, 300, 5000);
  ASSERT_TRUE(back.ok);
  EXPECT_EQ(harness::Differences(*still.frame, *back.frame), 0) << "walking or turned after the focus came back";
  // Under Wine 8 an Escape after a focus given back from outside did not reach the program here.
  s.x.SendCloseRequest(s.display.id);
  EXPECT_EQ(s.Exit(), 0);
}

// Escape pressed after the question was answered but before the display opened, and held: the
// display finds it down when it first gets the focus, and repeats of it are no press either.
// Only a fresh press ends the program. The moment between the box's going and the display's coming
// is as short as the machine is fast: the test build holds the program there until Escape is down.
TEST_F(WineInput, EscapeHeldSinceBeforeTheDisplayOpenedIsNoPress) {
  harness::HoldFile hold;
  WineSession s;
  ASSERT_NO_FATAL_FAILURE(s.Launch(640, 480, {hold.Env("Z:")}, "virtual_pad/vestigon.exe"));
  std::pair<int, int> no;
  ASSERT_NO_FATAL_FAILURE(s.ClickButton(harness::Reply::No, no));
  ASSERT_TRUE(hold.WaitHeld(wine::kWaitMs)) << "never held after the answer; output: " << s.program.Output();
  // Not into the box: it could take Escape for Cancel.
  ASSERT_TRUE(harness::WaitUntil([&] { return !s.x.Shown([&](const auto& w) { return w.id == s.box.id; }); },
                                 wine::kWaitMs));
  ASSERT_FALSE(s.x.Shown(s.IsDisplay())) << "a display before the hold was let go";
  ASSERT_TRUE(s.x.KeyDown("Escape"));
  hold.Release();
  ASSERT_NO_FATAL_FAILURE(s.WaitForDisplay(false));
  // Long enough for the focus to be taken in and the key to repeat many times.
  EXPECT_FALSE(s.program.WaitForExit(2000).has_value()) << "a key held since before the display counted as a press";
  ASSERT_TRUE(s.x.KeyUp("Escape"));
  EXPECT_FALSE(s.program.WaitForExit(300).has_value());
  ASSERT_TRUE(s.x.Key("Escape"));
  EXPECT_EQ(s.Exit(), 0);
}

// As on Linux (tests/x11/walk_test.cpp): on a French layout the key at W's place (Z) walks and so
// does the W letter. Wine reads the layout from the X server when its server starts.
TEST_F(WineInput, OnAFrenchLayoutTheKeyAtWsPlaceAndTheWLetterBothWalk) {
  harness::HeadlessView view;
  ASSERT_TRUE(view.Ready());
  WineSession s;
  ASSERT_TRUE(s.server.Start(320, 240)) << "Xvfb did not start";
  const auto layout = harness::Run({"setxkbmap", "-display", s.server.Name(), "fr"}, {});
  ASSERT_TRUE(layout && layout->first == 0) << "setxkbmap: " << (layout ? layout->second : "no end");
  ASSERT_NO_FATAL_FAILURE(s.Ask());
  ASSERT_NO_FATAL_FAILURE(s.AnswerYesWithPointerAt(s.box.CentreX(), s.box.CentreY()));
  ASSERT_NO_FATAL_FAILURE(s.WaitForDisplay(false));
  ASSERT_NO_FATAL_FAILURE(s.TurnTo(kAlongTheRow));

  ViewState start{1.5f, 18.5f, kAlongTheRow, -80.0f};
  for (const char* key : {"z", "w"}) {  // xdotool presses the key that types it
    SCOPED_TRACE(key);
    harness::Shot still;
    ASSERT_NO_FATAL_FAILURE(s.HoldUntilStill(key, 200, still));
    int steps = 0;
    ASSERT_TRUE(harness::StepsWalked(view, *still.frame, start, 23, steps));  // short of a cell's 24
    RecordProperty(std::string("steps_") + key, steps);
    for (int i = 0; i < steps; ++i) start = view.StepForward(start);
  }
  ASSERT_TRUE(s.x.Key("Escape"));
  EXPECT_EQ(s.Exit(), 0);
}

}  // namespace
