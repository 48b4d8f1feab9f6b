// Walking in the real window: held W moves by whole movement steps; a focus change stops a held key.
#include <gtest/gtest.h>  // before Xlib, whose None and Bool are macros

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "harness/x_session.h"
#include "harness/walking.h"
#include "support/screen_text.h"

namespace {

using harness::ViewSession;
using harness::ViewState;
using Ms = std::chrono::milliseconds;

using harness::kAlongTheRow;
constexpr int kStepsToTheWall = 420;

// Opens the display full screen or windowed and turns the view along the open row; with
// `waitForFocus` false it returns before the program has seen the focus.
void OpenAndTurn(ViewSession& s, int width, int height, bool fullScreen, bool waitForFocus = true) {
  ASSERT_NO_FATAL_FAILURE(s.Launch(width, height));
  if (fullScreen) {
    ASSERT_NO_FATAL_FAILURE(s.AnswerYesWithPointerAt(s.box.x + s.box.width / 2, s.box.y + s.box.height / 2));
    ASSERT_NO_FATAL_FAILURE(s.WaitForDisplay(false));
  } else {
    ASSERT_NO_FATAL_FAILURE(s.Open(harness::Reply::No, false));
  }
  ASSERT_NO_FATAL_FAILURE(s.TurnTo(kAlongTheRow, waitForFocus));
}

// The program shows no position: the still picture after W was held must be the headless
// frame after some whole number of forward steps.
TEST(Walking, HoldingWWalksWholeStepsAlongTheView) {
  harness::HeadlessView view;
  ASSERT_TRUE(view.Ready());
  ViewSession s;
  ASSERT_NO_FATAL_FAILURE(OpenAndTurn(s, 320, 240, true));
  const ViewState start{1.5f, 18.5f, kAlongTheRow, -80.0f};  // horizon as the first frame left it
  harness::Shot shot;
  ASSERT_TRUE(harness::WaitForFrame(s.x, s.place, view, {start}, shot)) << "not turned along the row";

  harness::Shot still;
  ASSERT_NO_FATAL_FAILURE(s.HoldUntilStill("w", 300, still));
  EXPECT_EQ(harness::StatusYaw(*still.frame), static_cast<double>(kAlongTheRow));

  int steps = 0;
  ASSERT_TRUE(harness::StepsWalked(view, *still.frame, start, kStepsToTheWall + 1, steps));
  // About 19 frames in 300 ms; reaching the wall would mean the key was never let go.
  EXPECT_LT(steps, kStepsToTheWall);
  RecordProperty("steps", steps);

  ASSERT_TRUE(s.x.Key("Escape"));
  EXPECT_EQ(s.program.WaitForExit(), 0);
}

// The key stays down; only the focus moves to another window. The program clears its key
// states on the focus change, so the view stops, long before the wall would stop it.
// SDL reports a focus some 200 ms after the window got it, and nothing at all when the
// focus leaves again within that time: a key pressed then must not stay held either.
TEST(Walking, AHeldKeyStopsMovingWhenTheFocusMovesAway) {
  struct Case {
    const char* name;
    int width, height;
    bool fullScreen;
    bool early;  // W pressed and the focus moved away before the program has seen the focus
  };
  const Case cases[] = {
      {"full screen", 320, 240, true, false},
      {"window", 640, 480, false, false},
      {"full screen, right after it opened", 320, 240, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewSession s;
    ASSERT_NO_FATAL_FAILURE(OpenAndTurn(s, c.width, c.height, c.fullScreen, !c.early));
    const Window elsewhere = s.x.CreateFocusWindow();

    ASSERT_TRUE(s.x.KeyDown("w"));
    const auto held = std::chrono::steady_clock::now();
    if (!c.early) {
      const harness::Shot before = harness::TakeShot(s.x, s.place);
      ASSERT_TRUE(harness::WaitUntil([&] {
        const harness::Shot now = harness::TakeShot(s.x, s.place);
        return now.ok && harness::Differences(*before.frame, *now.frame) != 0;
      })) << "holding W does not walk";
    }

    ASSERT_TRUE(s.x.MoveFocus(elsewhere));
    const harness::Shot still = harness::WaitForStillFrame(s.x, s.place, 300, 3000);
    ASSERT_TRUE(still.ok) << "still walking after the focus moved away";
    EXPECT_LT(std::chrono::steady_clock::now() - held, Ms(5000)) << "it may have stopped at the wall instead";
    std::this_thread::sleep_for(Ms(300));
    const harness::Shot later = harness::TakeShot(s.x, s.place);
    ASSERT_TRUE(later.ok);
    EXPECT_EQ(harness::Differences(*still.frame, *later.frame), 0) << "walking again";

    ASSERT_TRUE(s.x.KeyUp("w"));
    s.x.SendCloseRequest(s.display.id);
    EXPECT_EQ(s.program.WaitForExit(), 0);
  }
}

// On a French layout Z sits at W's place and W where Z is on a US keyboard: the key at W's place
// walks, and so does the W letter. xdotool presses the key that types the keysym it is given.
TEST(Walking, OnAFrenchLayoutTheKeyAtWsPlaceAndTheWLetterBothWalk) {
  harness::HeadlessView view;
  ASSERT_TRUE(view.Ready());
  for (const char* key : {"z", "w"}) {
    SCOPED_TRACE(key);
    ViewSession s;
    ASSERT_TRUE(s.server.Start(320, 240, s.serverArgs)) << "Xvfb did not start";
    const auto layout = harness::Run({"setxkbmap", "-display", s.server.Name(), "fr"}, {});
    ASSERT_TRUE(layout && layout->first == 0) << "setxkbmap: " << (layout ? layout->second : "no end");
    ASSERT_NO_FATAL_FAILURE(s.Ask(VESTIGON_PROGRAM));
    ASSERT_NO_FATAL_FAILURE(s.AnswerYesWithPointerAt(s.box.x + s.box.width / 2, s.box.y + s.box.height / 2));
    ASSERT_NO_FATAL_FAILURE(s.WaitForDisplay(false));
    ASSERT_NO_FATAL_FAILURE(s.TurnTo(kAlongTheRow));
    const ViewState start{1.5f, 18.5f, kAlongTheRow, -80.0f};

    harness::Shot still;
    ASSERT_NO_FATAL_FAILURE(s.HoldUntilStill(key, 200, still));
    int steps = 0;
    ASSERT_TRUE(harness::StepsWalked(view, *still.frame, start, 23, steps));  // short of a cell's 24
    RecordProperty(std::string("steps_") + key, steps);

    ASSERT_TRUE(s.x.Key("Escape"));
    EXPECT_EQ(s.program.WaitForExit(), 0);
  }
}

}  // namespace
