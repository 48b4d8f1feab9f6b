// The real window's picture equals the headless frame for the state the program is in:
// upload, orientation, colour order and scaling, windowed and full screen.
#include <gtest/gtest.h>  // before Xlib, whose None and Bool are macros

#include <string>

#include "harness/x_session.h"
#include "support/screen_text.h"

namespace {

using harness::Reply;
using harness::ViewSession;
using harness::ViewState;

TEST(Presentation, TheScreenShowsTheHeadlessFrameOfTheStateTheProgramIsIn) {
  struct Case {
    const char* name;
    int width, height;
    bool fullScreen;
    int scale;  // of the picture on the screen
    const char* without = nullptr;  // an extension the server goes without
  };
  const Case cases[] = {
      {"window filling a 320x240 screen", 320, 240, false, 1},
      {"window centred on a 640x480 screen", 640, 480, false, 1},
      {"full screen, 320x240 mode", 320, 240, true, 1},
      {"desktop full screen on 960x720, scaled by 3", 960, 720, true, 3},
      // No OpenGL at all: only the window surface can show the picture.
      {"no GLX: window centred on a 640x480 screen", 640, 480, false, 1, "GLX"},
      {"no GLX: full screen, 320x240 mode", 320, 240, true, 1, "GLX"},
      {"no GLX: desktop full screen on 960x720, scaled by 3", 960, 720, true, 3, "GLX"},
      // As a remote X server: the surface goes over plain image transfers instead of shared memory.
      {"no MIT-SHM: desktop full screen on 960x720, scaled by 3", 960, 720, true, 3, "MIT-SHM"},
  };
  harness::HeadlessView view;
  ASSERT_TRUE(view.Ready());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewSession s;
    if (c.without) s.serverArgs = {"-extension", c.without};
    ASSERT_NO_FATAL_FAILURE(s.Launch(c.width, c.height));
    int px = s.box.x + s.box.width / 2;  // where the pointer rests when the display opens
    int py = s.box.y + s.box.height / 2;
    if (c.fullScreen) {
      ASSERT_NO_FATAL_FAILURE(s.AnswerYesWithPointerAt(px, py));
    } else {
      std::pair<int, int> no;
      ASSERT_NO_FATAL_FAILURE(s.ClickButton(Reply::No, no));
      std::tie(px, py) = no;
    }
    ASSERT_NO_FATAL_FAILURE(s.WaitForDisplay(false));
    ASSERT_EQ(s.place.scale, c.scale);

    // Full screen opens with the pointer moved to the middle, and the first frame sees it there:
    // yaw -160, horizon -120 clamped to -80. A window first sees the pointer where it rests.
    ViewState expected{1.5f, 18.5f, -160.0f, -80.0f};
    if (!c.fullScreen) expected = s.FirstSeenFrom(px, py);

    harness::Shot shot;
    const auto match = harness::WaitForFrame(s.x, s.place, view, {expected}, shot);
    ASSERT_TRUE(shot.ok) << "cannot read the screen";
    EXPECT_EQ(shot.uneven, 0) << "display pixels not shown as whole " << c.scale << "x" << c.scale << " blocks";
    EXPECT_TRUE(match) << "expected " << harness::Describe(expected) << "; "
                       << harness::Differences(*shot.frame, view.Draw(expected)) << " pixels differ, first "
                       << harness::FirstDifference(*shot.frame, view.Draw(expected)) << "; status line reads \""
                       << ReadLine(*shot.frame, 0) << "\"";
    const auto yaw = harness::StatusYaw(*shot.frame);
    ASSERT_TRUE(yaw) << "status line reads \"" << ReadLine(*shot.frame, 0) << "\"";
    EXPECT_EQ(*yaw, static_cast<double>(expected.yaw));

    ASSERT_TRUE(s.x.Key("Escape"));
    EXPECT_EQ(s.program.WaitForExit(), 0);
    EXPECT_EQ(s.program.Output(), "") << "nothing is wrong for the user";
  }
}

}  // namespace
