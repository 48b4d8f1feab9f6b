// Where the compositor refuses relative pointer mode the program keeps its own pointer from the
// motion it is sent, says so once, and mouse look still turns and tilts exactly.
#include <gtest/gtest.h>  // before Xlib, whose None and Bool are macros

#include <algorithm>
#include <string>

#include "wayland/sway_session.h"
#include "wayland/sway_view.h"

namespace {

using wl::ViewState;

constexpr const char* kRefusedLine = "vestigon: the pointer cannot be held";

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class RelativeRefused : public ::testing::TestWithParam<int> {
 protected:
  wl::ProgramSession s;
  wl::Placement place;
  wl::HeadlessView view;
  ViewState state;

  // Moves the pointer by (dx, dy) display pixels and expects the view turned by dx and tilted by
  // dy. A move lost whole (its report taken by the reads that discard the warp) is made again.
  void Look(int dx, int dy) {
    SCOPED_TRACE("move " + std::to_string(dx) + ", " + std::to_string(dy) + " from " + x11::Describe(state));
    ViewState expected = state;
    expected.yaw = state.yaw - static_cast<float>(dx);
    expected.horizon = std::clamp(state.horizon - static_cast<float>(dy), -80.0f, 240.0f);
    for (int attempt = 0; attempt < 4; ++attempt) {
      ASSERT_TRUE(s.pointer.MoveBy(dx * place.layoutScale, dy * place.layoutScale));
      wl::Shot shot;
      if (wl::WaitForFrame(s.sway, place, view, {expected}, shot, 1500)) {
        state = expected;
        return;
      }
      const wl::Shot still = wl::WaitForStillFrame(s.sway, place);
      ASSERT_TRUE(still.ok) << "the picture never came to rest";
      ASSERT_EQ(x11::Differences(*still.frame, view.Draw(state)), 0)
          << "the view moved, but not by the move; status line reads \"" << ReadLine(*still.frame, 0) << "\"";
    }
    FAIL() << "the move was never seen";
  }
};

TEST_P(RelativeRefused, OurOwnPointerFollowsTheMotionAndTheProgramSaysSoOnce) {
  const int outputScale = GetParam();
  ASSERT_TRUE(view.Ready());
  ASSERT_NO_FATAL_FAILURE(
      s.Start(wl::Session::Wayland, outputScale, {std::string("LD_PRELOAD=") + VESTIGON_REFUSE_RELATIVE}));
  ASSERT_NO_FATAL_FAILURE(s.Answer(true));
  place = wl::PlacementIn(s.display, outputScale);

  // The display opens with our pointer in its middle; the first frame sees it there.
  state = {1.5f, 18.5f, -160.0f, -80.0f};
  wl::Shot shot;
  ASSERT_TRUE(wl::WaitForFrame(s.sway, place, view, {state}, shot))
      << "the first full-screen frame was never shown; output: " << s.program.Output();

  // The compositor's pointer was left on the question's Yes button, well inside the screen:
  // these moves do not reach its edges, where mouse look now stops.
  const int step = 20;
  ASSERT_NO_FATAL_FAILURE(Look(step, 0));
  ASSERT_NO_FATAL_FAILURE(Look(-2 * step, 0));
  ASSERT_NO_FATAL_FAILURE(Look(0, -step));
  ASSERT_NO_FATAL_FAILURE(Look(step, step));

  ASSERT_TRUE(s.sway.Key("Escape"));
  EXPECT_EQ(s.program.WaitForExit(), 0) << s.program.Output();
  EXPECT_EQ(Count(s.program.Output(), kRefusedLine), 1u) << s.program.Output();
}

INSTANTIATE_TEST_SUITE_P(Sway, RelativeRefused, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& param) {
                           return "FullScreenScale" + std::to_string(param.param);
                         });

}  // namespace
