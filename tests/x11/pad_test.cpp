// A game pad in the real window (SDL's virtual joystick in the test build of the program): the
// left stick walks at the tick rate, the right stick turns and tilts, Back held ends; a pad
// plugged in after the start works and one pulled out while held walks no further.
#include <gtest/gtest.h>  // before Xlib, whose None and Bool are macros

#include <chrono>
#include <thread>

#include "harness/pad_file.h"
#include "harness/walking.h"

// Instrumented builds run the program many times slower.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kInstrumented = true;
#else
constexpr bool kInstrumented = false;
#endif

namespace {

using harness::PadFile;
using harness::ViewSession;
using harness::ViewState;
using Ms = std::chrono::milliseconds;

constexpr int kFull = PadFile::kFull;
constexpr unsigned kBack = PadFile::kBack;

using harness::kAlongTheRow;
using harness::kStepsAlike;

void OpenAndTurn(ViewSession& s, const PadFile& pad, bool fullScreen) {
  ASSERT_NO_FATAL_FAILURE(s.Launch(320, 240, {pad.Env()}, VESTIGON_VIRTUAL_PAD_PROGRAM));
  if (fullScreen) {
    ASSERT_NO_FATAL_FAILURE(s.AnswerYesWithPointerAt(s.box.x + s.box.width / 2, s.box.y + s.box.height / 2));
    ASSERT_NO_FATAL_FAILURE(s.WaitForDisplay(false));
  } else {
    ASSERT_NO_FATAL_FAILURE(s.Open(harness::Reply::No, false));
  }
  ASSERT_NO_FATAL_FAILURE(s.TurnTo(kAlongTheRow));
}

TEST(PadInTheWindow, TheLeftStickWalksAtTheTickRateTheRightTurnsAndTiltsAndBackEnds) {
  harness::HeadlessView view;
  ASSERT_TRUE(view.Ready());
  PadFile pad;
  ASSERT_TRUE(pad.Set(true));
  ViewSession s;
  ASSERT_NO_FATAL_FAILURE(OpenAndTurn(s, pad, true));

  ViewState afterTilt;
  ASSERT_NO_FATAL_FAILURE(harness::TurnAndTilt(s, pad, view, kAlongTheRow, afterTilt));

  // Back along the row with the mouse; then the left stick forward for a quarter of a second. The
  // row's cells look alike: 24 steps on the picture is as before, so the hold stays well short of
  // that (about 16 steps), also when this test wakes from its sleep late on a busy machine.
  ASSERT_NO_FATAL_FAILURE(s.TurnTo(kAlongTheRow));
  const ViewState start{1.5f, 18.5f, kAlongTheRow, afterTilt.horizon};
  double heldSeconds = 0.0;
  const harness::Shot walked =
      harness::PushUntilStill(s, pad, 0, -kFull, 0, 0, 250, false, harness::kWaitMs, &heldSeconds);
  ASSERT_TRUE(walked.ok);
  int steps = 0;
  ASSERT_TRUE(harness::StepsWalked(view, *walked.frame, start, kStepsAlike - 1, steps));
  const double perSecond = steps / heldSeconds;
  EXPECT_LE(perSecond, harness::kMostStepsPerSecond);
  // An instrumented build may run below the tick rate: there it has only to walk.
  EXPECT_GE(perSecond, kInstrumented ? 1.0 / heldSeconds : harness::kFewestStepsPerSecond);
  RecordProperty("steps_per_second", static_cast<int>(perSecond));

  // Back held for a second ends as Escape does.
  ASSERT_TRUE(pad.Set(true, 0, 0, 0, 0, kBack));
  EXPECT_EQ(s.program.WaitForExit(), 0);
}

TEST(PadInTheWindow, APadPluggedInAfterTheStartWalksAndPulledOutWhileHeldWalksNoFurther) {
  PadFile pad;
  ASSERT_TRUE(pad.Set(false));
  ViewSession s;
  ASSERT_NO_FATAL_FAILURE(OpenAndTurn(s, pad, false));

  const harness::Shot before = harness::TakeShot(s.x, s.place);
  ASSERT_TRUE(before.ok);
  ASSERT_TRUE(pad.Set(true, 0, -kFull));
  ASSERT_TRUE(harness::WaitUntil([&] {
    const harness::Shot now = harness::TakeShot(s.x, s.place);
    return now.ok && harness::Differences(*before.frame, *now.frame) != 0;
  })) << "the pad plugged in does not walk";

  const auto pulled = std::chrono::steady_clock::now();
  ASSERT_TRUE(pad.Set(false));  // pulled out with the stick still forward
  const harness::Shot still = harness::WaitForStillFrame(s.x, s.place, 300, 3000);
  ASSERT_TRUE(still.ok) << "still walking after the pad was pulled out";
  EXPECT_LT(std::chrono::steady_clock::now() - pulled, Ms(2000)) << "it may have stopped at the wall instead";
  std::this_thread::sleep_for(Ms(300));
  const harness::Shot later = harness::TakeShot(s.x, s.place);
  ASSERT_TRUE(later.ok);
  EXPECT_EQ(harness::Differences(*still.frame, *later.frame), 0) << "walking again";

  ASSERT_TRUE(s.x.Key("Escape"));
  EXPECT_EQ(s.program.WaitForExit(), 0);
}

}  // namespace
