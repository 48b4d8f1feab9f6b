// Mouse look in the real window: pointer moves turn and tilt the view by the display pixels moved.
#include <gtest/gtest.h>  // before Xlib, whose None and Bool are macros

#include <algorithm>
#include <string>
#include <vector>

#include "harness/x_session.h"
#include "support/screen_text.h"

namespace {

using harness::ViewSession;
using harness::ViewState;

struct Move {
  int mx, my;      // screen pixels from the centre, one motion
  int turn, tilt;  // display pixels the program should see: yaw - turn, horizon + tilt
};

// The states a move may leave: all of it seen; its vertical part lost between the two reads
// of the y delta (the x delta is read after it and sees the move); or all of it lost (reported
// between the reads of the x delta, or after the deltas but before the reads that take in the warp).
ViewState Seen(const ViewState& from, const Move& m, bool tiltSeen) {
  ViewState s = from;
  s.yaw = from.yaw - static_cast<float>(m.turn);
  if (tiltSeen) s.horizon = std::clamp(from.horizon + static_cast<float>(m.tilt), -80.0f, 240.0f);
  return s;
}

TEST(MouseLook, APointerMoveTurnsAndTiltsTheViewByTheDisplayPixelsMoved) {
  struct Case {
    const char* name;
    int width, height;
    std::vector<Move> moves;  // one after the other
  };
  const Case cases[] = {
      {"full screen 320x240", 320, 240, {{37, -20, 37, 20}, {-37, 20, -37, -20}}},
      // Scaled by 3: three screen pixels are one display pixel, one degree of turn.
      {"desktop full screen 960x720", 960, 720, {{3, 0, 1, 0}, {3, -3, 1, 1}, {-30, -60, -10, 20}}},
  };
  harness::HeadlessView view;
  ASSERT_TRUE(view.Ready());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewSession s;
    ASSERT_NO_FATAL_FAILURE(s.Launch(c.width, c.height));
    ASSERT_NO_FATAL_FAILURE(s.AnswerYesWithPointerAt(s.box.x + s.box.width / 2, s.box.y + s.box.height / 2));
    ASSERT_NO_FATAL_FAILURE(s.WaitForDisplay(false));

    ViewState state{1.5f, 18.5f, -160.0f, -80.0f};  // the first frame's
    harness::Shot shot;
    ASSERT_TRUE(harness::WaitForFrame(s.x, s.place, view, {state}, shot)) << "not the first frame's state";
    for (const Move& m : c.moves) {
      SCOPED_TRACE("move " + std::to_string(m.mx) + ", " + std::to_string(m.my));
      const std::vector<ViewState> outcomes{Seen(state, m, true), Seen(state, m, false)};
      std::optional<size_t> seen;
      // A move lost whole leaves the view as it was; it is made again (rare: the window
      // between the reads is microseconds of a 16 ms frame).
      for (int attempt = 0; attempt < 3 && !seen; ++attempt) {
        ASSERT_TRUE(s.MovePointerBy(m.mx, m.my));
        seen = harness::WaitForFrame(s.x, s.place, view, outcomes, shot, 3000);
        if (!seen) {
          ASSERT_EQ(harness::Differences(*shot.frame, view.Draw(state)), 0)
              << "neither the state before " << harness::Describe(state) << " nor after " << harness::Describe(outcomes[0])
              << "; status line reads \"" << ReadLine(*shot.frame, 0) << "\"";
          ASSERT_EQ(s.x.Pointer(), s.OnScreen(160, 120)) << "the program stopped re-centring the pointer";
        }
      }
      ASSERT_TRUE(seen) << "the move was never seen";
      state = outcomes[*seen];
      EXPECT_EQ(harness::StatusYaw(*shot.frame), static_cast<double>(state.yaw));
      if (*seen != 0) RecordProperty("vertical_part_lost", 1);
    }
    ASSERT_TRUE(s.x.Key("Escape"));
    EXPECT_EQ(s.program.WaitForExit(), 0);
  }
}

}  // namespace
