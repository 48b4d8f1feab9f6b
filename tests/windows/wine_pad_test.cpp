// A game pad under Wine: the test build's virtual pad (tests/support/virtual_pad_program.cpp),
// plugged in after the start, walks at the tick rate, turns and tilts; pulled out while held it
// walks no further; Back held ends. One run of it all: each start of Wine takes seconds.
#include <gtest/gtest.h>  // before Xlib, whose None and Bool are macros

#include <chrono>
#include <thread>

#include "harness/pad_file.h"
#include "harness/walking.h"
#include "wine.h"

namespace {

using harness::PadFile;
using harness::ViewState;
using wine::WineSession;
using Ms = std::chrono::milliseconds;

class WinePad : public wine::WineTest {};

constexpr int kFull = PadFile::kFull;
using harness::kAlongTheRow;
using harness::kStepsAlike;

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

  // Plugged in now.
  ViewState afterTilt;
  ASSERT_NO_FATAL_FAILURE(harness::TurnAndTilt(s, pad, view, kAlongTheRow, afterTilt, wine::kWaitMs));

  // The left stick forward for a quarter of a second, then pulled out with it still forward: about
  // 16 steps, well short of the 24 that look like none, also when the sleep ends late.
  ASSERT_NO_FATAL_FAILURE(s.TurnTo(kAlongTheRow));
  const ViewState start{1.5f, 18.5f, kAlongTheRow, afterTilt.horizon};
  double heldSeconds = 0.0;
  const harness::Shot walked =
      harness::PushUntilStill(s, pad, 0, -kFull, 0, 0, 250, true, wine::kWaitMs, &heldSeconds);
  ASSERT_TRUE(walked.ok) << "still walking after the pad was pulled out";
  int steps = 0;
  ASSERT_TRUE(harness::StepsWalked(view, *walked.frame, start, kStepsAlike - 1, steps));
  EXPECT_GE(steps / heldSeconds, harness::kFewestStepsPerSecond);  // per second of the hold
  EXPECT_LE(steps / heldSeconds, harness::kMostStepsPerSecond);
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
