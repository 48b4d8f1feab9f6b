// Mouse look in the real window: pointer moves turn and tilt the view by the display pixels moved.
#include <gtest/gtest.h>  // before Xlib, whose None and Bool are macros

#include <string>
#include <vector>

#include "harness/x_session.h"
#include "support/screen_text.h"

namespace {

using harness::ViewSession;
using harness::ViewState;

using Move = harness::PointerMove;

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
      bool verticalLost = false;
      ASSERT_NO_FATAL_FAILURE(s.Look(view, m, state, shot, verticalLost));
      EXPECT_EQ(harness::StatusYaw(*shot.frame), static_cast<double>(state.yaw));
      if (verticalLost) RecordProperty("vertical_part_lost", 1);
    }
    ASSERT_TRUE(s.x.Key("Escape"));
    EXPECT_EQ(s.program.WaitForExit(), 0);
  }
}

}  // namespace
