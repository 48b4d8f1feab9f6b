// A game pad under Wine: the test build's virtual pad (tests/support/virtual_pad_program.cpp),
// plugged in after the start, walks at the tick rate, turns and tilts; pulled out while held it
// walks no further; Back held ends. One run of it all: each start of Wine takes seconds.
#include <gtest/gtest.h>  // before Xlib, whose None and Bool are macros

#include <chrono>
#include <thread>

#include "harness/pad_file.h"
#include "wine.h"

namespace {

using harness::PadFile;
using harness::ViewState;
using wine::WineSession;
using Ms = std::chrono::milliseconds;

class WinePad : public wine::WineTest {};

constexpr int kFull = PadFile::kFull;
constexpr float kAlongTheRow = -60.0f;  // down the open row from the start point
constexpr int kStepsAlike = 24;         // a cell's length: the picture after k and k + 24 steps is the same

// Pushed for `heldMs`, then let go (or pulled out, `unplug`); the picture once it rests.
harness::Shot PushUntilStill(WineSession& s, const PadFile& pad, int lx, int ly, int rx, int ry, int heldMs,
                             bool unplug = false) {
  EXPECT_TRUE(pad.Set(true, lx, ly, rx, ry));
  std::this_thread::sleep_for(Ms(heldMs));
  EXPECT_TRUE(pad.Set(!unplug));
  return harness::WaitForStillFrame(s.x, s.place, 300, wine::kWaitMs);
}

TEST_F(WinePad, APadPluggedInLateWalksTurnsAndTiltsPulledOutWalksNoFurtherAndBackEnds) {
  harness::HeadlessView view;
  ASSERT_TRUE(view.Ready());
  PadFile pad;
  ASSERT_TRUE(pad.Set(false));
  WineSession s;
  ASSERT_NO_FATAL_FAILURE(s.Launch(320, 240, {pad.Env("Z:")}, "virtual_pad/vestigon.exe"));
  ASSERT_NO_FATAL_FAILURE(s.AnswerYesWithPointerAt(s.box.CentreX(), s.box.CentreY()));
  ASSERT_NO_FATAL_FAILURE(s.WaitForDisplay(false));
  ASSERT_NO_FATAL_FAILURE(s.TurnTo(kAlongTheRow));

  // Plugged in now: right full for a third of a second turns about 83 degrees, up tilts half that.
  const harness::Shot turned = PushUntilStill(s, pad, 0, 0, kFull, 0, 333);
  const auto afterTurn = harness::ShownState(turned, view);
  ASSERT_TRUE(afterTurn) << "the picture is no frame of the start point";
  EXPECT_EQ(afterTurn->horizon, -80.0f);
  EXPECT_GT(kAlongTheRow - afterTurn->yaw, 55.0f);
  EXPECT_LT(kAlongTheRow - afterTurn->yaw, 110.0f);
  const harness::Shot tilted = PushUntilStill(s, pad, 0, 0, 0, -kFull, 333);
  const auto afterTilt = harness::ShownState(tilted, view);
  ASSERT_TRUE(afterTilt) << "the picture is no frame of the start point";
  EXPECT_EQ(afterTilt->yaw, afterTurn->yaw);
  EXPECT_GT(afterTilt->horizon - afterTurn->horizon, 27.0f);
  EXPECT_LT(afterTilt->horizon - afterTurn->horizon, 55.0f);

  // The left stick forward for a third of a second, then pulled out with it still forward.
  ASSERT_NO_FATAL_FAILURE(s.TurnTo(kAlongTheRow));
  const ViewState start{1.5f, 18.5f, kAlongTheRow, afterTilt->horizon};
  const harness::Shot walked = PushUntilStill(s, pad, 0, -kFull, 0, 0, 350, true);
  ASSERT_TRUE(walked.ok) << "still walking after the pad was pulled out";
  int steps = 0;
  ASSERT_TRUE(harness::StepsWalked(view, *walked.frame, start, kStepsAlike - 1, steps));
  EXPECT_GE(steps / 0.35, 50.0);  // per second of the hold
  EXPECT_LE(steps / 0.35, 70.0);
  RecordProperty("steps", steps);
  std::this_thread::sleep_for(Ms(300));
  const harness::Shot later = harness::TakeShot(s.x, s.place);
  ASSERT_TRUE(later.ok);
  EXPECT_EQ(harness::Differences(*walked.frame, *later.frame), 0) << "walking again";

  // Plugged in again, Back held ends as Escape does.
  ASSERT_TRUE(pad.Set(true, 0, 0, 0, 0, PadFile::kBack));
  EXPECT_EQ(s.Exit(), 0);
}

}  // namespace
