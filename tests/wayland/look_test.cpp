// Mouse look, the question box, walking and Escape on a real compositor, through Xwayland and native
// Wayland, with pointer motion that comes from the compositor as a person's mouse does.
#include <gtest/gtest.h>  // before Xlib, whose None and Bool are macros

#include <algorithm>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "harness/sway.h"
#include "harness/walking.h"
#include "support/screen_text.h"

namespace {

using harness::Session;
using harness::ViewState;
using harness::WaitUntil;

struct Case {
  const char* name;
  Session session;
  bool fullScreen;
  int outputScale;
};

// Names the case in test lists and failure messages.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// From the start point at yaw -60 (or that plus whole turns) down the open row.
using harness::kAlongTheRow;
using harness::kStepsToTheWall;

// The program on a fresh compositor, its question answered, its display open.
struct LookSession : harness::ProgramSession {
  harness::Placement place;
  harness::HeadlessView view;
  ViewState state;
  int turned = 0;  // display pixels, as the pointer moved
  int lost = 0;    // moves made again

  void Open(const Case& c, const std::vector<std::string>& add = {}) {
    ASSERT_TRUE(view.Ready());
    ASSERT_NO_FATAL_FAILURE(Start(c.session, c.outputScale, add));
    ASSERT_NO_FATAL_FAILURE(Answer(c.fullScreen));
    place = harness::PlacementIn(display, c.outputScale);
  }

  // The state the window shows once its picture rests. A floating window may still be moving to
  // its place: its rectangle is read again each time.
  void ReadRestingState(int outputScale) {
    harness::Shot shot;
    WaitUntil([&] {
      if (const auto now = sway.WaitForView([](const harness::View& v) { return harness::IsDisplay(v); }, 0)) {
        display = *now;
        place = harness::PlacementIn(display, outputScale);
      }
      shot = harness::WaitForStillFrame(sway, place);
      return harness::ShownState(shot, view).has_value();
    });
    const auto shown = harness::ShownState(shot, view);
    ASSERT_TRUE(shown) << "the window shows no state of the view";
    state = *shown;
  }

  // A move of (dx, dy) display pixels, made by the pointer in layout pixels, must leave the view
  // turned by dx and tilted by dy (within the limits). A move lost whole, its report taken by the
  // reads that discard the warp, is made again; anything else is a fault.
  void Look(int dx, int dy) {
    SCOPED_TRACE("move " + std::to_string(dx) + ", " + std::to_string(dy) + " from " + harness::Describe(state));
    ViewState expected = state;
    expected.yaw = state.yaw - static_cast<float>(dx);
    expected.horizon = std::clamp(state.horizon - static_cast<float>(dy), -80.0f, 240.0f);
    for (int attempt = 0; attempt < 4; ++attempt) {
      ASSERT_TRUE(pointer.MoveBy(dx * place.scale, dy * place.scale));
      harness::Shot shot;
      if (harness::WaitForFrame(sway, place, view, {expected}, shot, 1500)) {
        state = expected;
        turned += dx;
        return;
      }
      const harness::Shot still = harness::WaitForStillFrame(sway, place);
      ASSERT_TRUE(still.ok) << "the picture never came to rest";
      if (harness::Differences(*still.frame, view.Draw(state)) != 0) {
        const auto now = harness::ShownState(still, view);
        if (now) {
          FAIL() << "turned by " << state.yaw - now->yaw << " and tilted by " << now->horizon - state.horizon
                 << " display pixels; expected " << dx << " and " << expected.horizon - state.horizon;
        }
        FAIL() << "no state's frame; status line reads \"" << ReadLine(*still.frame, 0) << "\", "
               << still.uneven << " display pixels not whole blocks, first difference from the state before "
               << harness::FirstDifference(*still.frame, view.Draw(state));
      }
      ++lost;
    }
    FAIL() << "the move was never seen";
  }
};

class CompositorTest : public ::testing::TestWithParam<Case> {};

// One cycle a person goes through: the question answered by a click, the first frame, turning
// more than twice the output's width, tilting to both limits, walking, Escape.
TEST_P(CompositorTest, MouseLookTurnsAndTiltsExactlyAndTheProgramWalksAndEnds) {
  const Case& c = GetParam();
  LookSession s;
  ASSERT_NO_FATAL_FAILURE(s.Open(c));

  harness::Shot shot;
  if (c.fullScreen) {
    // The display opens with the pointer placed in its middle; the first frame sees it there, and
    // with the pointer left alone the view stays so.
    const ViewState first{1.5f, 18.5f, -160.0f, -80.0f};
    const bool seen = harness::WaitForFrame(s.sway, s.place, s.view, {first}, shot).has_value();
    shot = harness::WaitForStillFrame(s.sway, s.place);
    ASSERT_TRUE(shot.ok) << "the picture never came to rest";
    EXPECT_TRUE(seen && harness::Differences(*shot.frame, s.view.Draw(first)) == 0)
        << "the first full-screen frame " << harness::Describe(first) << (seen ? " was shown but" : " was never shown;")
        << " the view rests with the status line reading \"" << ReadLine(*shot.frame, 0) << "\", "
        << shot.uneven << " display pixels not whole blocks";
  } else {
    // A window first sees the pointer wherever it came in; the program's first frames may
    // still be on the way.
    // A floating window may still be moving to its place: its rectangle is read again each time.
    WaitUntil([&] {
      if (const auto now = s.sway.WaitForView([](const harness::View& v) { return harness::IsDisplay(v); }, 0)) {
        s.display = *now;
        s.place = harness::PlacementIn(s.display, c.outputScale);
      }
      shot = harness::TakeShot(s.sway, s.place);
      return harness::ShownState(shot, s.view).has_value();
    });
  }
  // Mouse look goes on from the state shown, so turning is judged apart from the first frame.
  const auto shown = harness::ShownState(shot, s.view);
  ASSERT_TRUE(shown) << "no unwalked state's frame; status line reads \"" << ReadLine(*shot.frame, 0) << "\", "
                     << shot.uneven << " display pixels not whole blocks";
  s.state = *shown;

  // Turning: steps of a quarter of the output's width to the right, together more than twice that
  // width, one back, then on along the open row for walking. Each step stays well inside the
  // screen: on X a warped pointer cannot go past its edge.
  const int layoutWidth = 1024 / c.outputScale;
  const int layoutHeight = 768 / c.outputScale;
  const int step = layoutWidth / 4 / s.place.scale;  // display pixels
  const int steps = 2 * layoutWidth / (step * s.place.scale) + 1;
  for (int i = 0; i < steps; ++i) {
    ASSERT_NO_FATAL_FAILURE(s.Look(step, 0));
  }
  ASSERT_NO_FATAL_FAILURE(s.Look(-step / 2, 0));
  for (int toTheRow = ((static_cast<int>(s.state.yaw - kAlongTheRow) % 360) + 360) % 360; toTheRow > 0;
       toTheRow -= std::min(toTheRow, step)) {
    ASSERT_NO_FATAL_FAILURE(s.Look(std::min(toTheRow, step), 0));
  }

  // Tilting: up past the upper limit, then down past the lower one.
  const int tilt = layoutHeight / 4 / s.place.scale;
  while (s.state.horizon < 240.0f) {
    ASSERT_NO_FATAL_FAILURE(s.Look(0, -tilt));
  }
  ASSERT_NO_FATAL_FAILURE(s.Look(0, -tilt));
  while (s.state.horizon > -80.0f) {
    ASSERT_NO_FATAL_FAILURE(s.Look(0, tilt));
  }
  ASSERT_NO_FATAL_FAILURE(s.Look(0, tilt));
  std::printf("[ measured ] %s: turned %d display pixels as moved, %d moves made again\n", c.name, s.turned,
              s.lost);
  RecordProperty("turned", s.turned);
  RecordProperty("moves_made_again", s.lost);

  // Walking: the still picture after W was held is the frame after some whole number of steps.
  ASSERT_TRUE(s.sway.Keys({"-P", "w", "-s", "300", "-p", "w"}));
  const harness::Shot still = harness::WaitForStillFrame(s.sway, s.place);
  ASSERT_TRUE(still.ok) << "the picture never came to rest";
  std::optional<int> walked;
  ViewState at = s.state;
  for (int k = 1; k <= kStepsToTheWall + 1 && !walked; ++k) {
    at = s.view.StepForward(at);
    if (harness::Differences(*still.frame, s.view.Draw(at)) == 0) walked = k;
  }
  ASSERT_TRUE(walked) << "the picture is no frame after 1 to " << kStepsToTheWall + 1
                      << " forward steps; status line reads \"" << ReadLine(*still.frame, 0) << "\"";
  EXPECT_LT(*walked, kStepsToTheWall) << "the key was never let go";

  ASSERT_TRUE(s.sway.Key("Escape"));
  EXPECT_EQ(s.program.WaitForExit(), 0) << s.program.Output();
}

const Case kCases[] = {
    {"XwaylandWindow", Session::Xwayland, false, 1},
    {"XwaylandFullScreen", Session::Xwayland, true, 1},
    {"WaylandWindow", Session::Wayland, false, 1},
    {"WaylandFullScreen", Session::Wayland, true, 1},
    {"XwaylandWindowScale2", Session::Xwayland, false, 2},
    {"XwaylandFullScreenScale2", Session::Xwayland, true, 2},
    {"WaylandWindowScale2", Session::Wayland, false, 2},
    {"WaylandFullScreenScale2", Session::Wayland, true, 2},
};

INSTANTIATE_TEST_SUITE_P(Sway, CompositorTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

// The display's criteria for swaymsg: its app_id natively, its X class through Xwayland.
std::string DisplayCriteria(Session session) {
  return std::string(session == Session::Wayland ? "[app_id=\"^" : "[class=\"^") + VESTIGON_APP_ID + "$\"]";
}

class ResizeTest : public ::testing::TestWithParam<Case> {};

// The window made 960 x 720 by the compositor (as a person's drag or maximise would), then full
// screen by Alt+Enter and back by F11: each time the picture at the largest whole factor, the view
// unturned, and mouse look by the screen pixels over the factor.
TEST_P(ResizeTest, TheResizedWindowAndTheSwitchToFullScreenAndBackKeepTheViewAndTheLook) {
  const Case& c = GetParam();
  LookSession s;
  ASSERT_NO_FATAL_FAILURE(s.Open(c));
  ASSERT_NO_FATAL_FAILURE(s.ReadRestingState(c.outputScale));

  // Waits for the display as `match` wants it showing the frame of the state it had; its rectangle
  // is read again each time, as a floating window shown again may still be moving to its place.
  const auto expectUnturned = [&](const std::function<bool(const harness::View&)>& match, int scale) {
    harness::Shot now;
    bool placed = false;
    const bool matched = WaitUntil([&] {
      const auto view = s.sway.WaitForView([&](const harness::View& v) { return harness::IsDisplay(v) && match(v); }, 0);
      if (!view) return false;
      placed = true;
      s.display = *view;
      s.place = harness::PlacementIn(s.display, c.outputScale);
      now = harness::TakeShot(s.sway, s.place);
      return now.ok && now.uneven == 0 && harness::Differences(*now.frame, s.view.Draw(s.state)) == 0;
    });
    ASSERT_TRUE(placed) << "the display never came to the size wanted";
    EXPECT_EQ(s.place.scale, scale);
    EXPECT_TRUE(matched) << "expected " << harness::Describe(s.state) << "; status line reads \"" << ReadLine(*now.frame, 0)
                       << "\", " << now.uneven << " display pixels not whole blocks";
  };
  const auto windowed = [](const harness::View& v) { return !v.fullScreen && v.width == 960 && v.height == 720; };

  // Without decorations the container's size is the window's.
  ASSERT_TRUE(s.sway.Swaymsg({DisplayCriteria(c.session), "border", "none"}));
  ASSERT_TRUE(s.sway.Swaymsg({DisplayCriteria(c.session), "resize", "set", "960", "720"}));
  ASSERT_NO_FATAL_FAILURE(expectUnturned(windowed, 3));
  ASSERT_NO_FATAL_FAILURE(s.Look(10, -5));  // 30 and 15 screen pixels

  // Alt as a key, as a keyboard has it. Through Xwayland SDL 2 reads the modifiers of wtype's
  // keyboard, whose keys change with each call, from a table made at its start: F11 there.
  if (c.session == Session::Wayland) {
    ASSERT_TRUE(s.sway.Keys({"-P", "Alt_L", "-k", "Return", "-p", "Alt_L"}));
  } else {
    ASSERT_TRUE(s.sway.Key("F11"));
  }
  ASSERT_NO_FATAL_FAILURE(expectUnturned([](const harness::View& v) { return v.fullScreen; }, 3));
  ASSERT_NO_FATAL_FAILURE(s.Look(-7, 4));

  ASSERT_TRUE(s.sway.Key("F11"));
  ASSERT_NO_FATAL_FAILURE(expectUnturned(windowed, 3));
  ASSERT_NO_FATAL_FAILURE(s.Look(10, 0));

  ASSERT_TRUE(s.sway.Key("Escape"));
  EXPECT_EQ(s.program.WaitForExit(), 0) << s.program.Output();
}

class FocusTest : public ::testing::TestWithParam<Case> {};

// W held while the display's workspace gives way to another, and let go there: back, the view
// has not turned and stands still, short of the wall a forgotten key would walk it to.
TEST_P(FocusTest, AKeyHeldWhenTheFocusWentDoesNotWalkAfterIt) {
  const Case& c = GetParam();
  LookSession s;
  ASSERT_NO_FATAL_FAILURE(s.Open(c));
  ASSERT_NO_FATAL_FAILURE(s.ReadRestingState(c.outputScale));
  for (int toTheRow = ((static_cast<int>(s.state.yaw - kAlongTheRow) % 360) + 360) % 360; toTheRow > 0;
       toTheRow -= std::min(toTheRow, 60)) {
    ASSERT_NO_FATAL_FAILURE(s.Look(std::min(toTheRow, 60), 0));
  }

  // One keyboard holds W across the switch; it lets go while the other workspace is shown.
  const pid_t held = harness::Spawn({"wtype", "-s", "300", "-P", "w", "-s", "2000", "-p", "w"},
                                    s.sway.ClientEnvironment(), false, "/dev/null");
  ASSERT_GT(held, 0);
  EXPECT_TRUE(WaitUntil([&] {
    const harness::Shot now = harness::TakeShot(s.sway, s.place);
    return now.ok && harness::Differences(*now.frame, s.view.Draw(s.state)) != 0;
  })) << "holding W does not walk";
  ASSERT_TRUE(s.sway.Swaymsg({"workspace", "2"}));
  EXPECT_TRUE(harness::WaitExit(held, harness::kWaitMs).has_value());
  ASSERT_TRUE(s.sway.Swaymsg({"workspace", "1"}));

  const harness::Shot still = harness::WaitForStillFrame(s.sway, s.place, 300, 3000);
  ASSERT_TRUE(still.ok) << "still walking after the focus came back";
  EXPECT_EQ(harness::StatusYaw(*still.frame), static_cast<double>(s.state.yaw)) << "the return turned the view";
  int steps = 0;
  ASSERT_TRUE(harness::StepsWalked(s.view, *still.frame, s.state, kStepsToTheWall + 1, steps));
  EXPECT_LT(steps, kStepsToTheWall) << "the key was never let go";
  ASSERT_TRUE(s.sway.Key("Escape"));
  EXPECT_EQ(s.program.WaitForExit(), 0) << s.program.Output();
}

const Case kWindowCases[] = {
    {"XwaylandWindow", Session::Xwayland, false, 1},
    {"WaylandWindow", Session::Wayland, false, 1},
};

INSTANTIATE_TEST_SUITE_P(Sway, ResizeTest, ::testing::ValuesIn(kWindowCases),
                         [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });
INSTANTIATE_TEST_SUITE_P(Sway, FocusTest, ::testing::ValuesIn(kWindowCases),
                         [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class RelativeRefused : public ::testing::TestWithParam<Case> {};

// Where the compositor refuses relative pointer mode (a preloaded library makes SDL's call fail)
// the program keeps its own pointer from the motion it is sent, says so once, and mouse look
// still turns and tilts exactly.
TEST_P(RelativeRefused, OurOwnPointerFollowsTheMotionAndTheProgramSaysSoOnce) {
  const Case& c = GetParam();
  LookSession s;
  ASSERT_NO_FATAL_FAILURE(s.Open(c, {std::string("LD_PRELOAD=") + VESTIGON_REFUSE_RELATIVE}));

  // The display opens with our pointer in its middle; the first frame sees it there.
  s.state = {1.5f, 18.5f, -160.0f, -80.0f};
  harness::Shot shot;
  ASSERT_TRUE(harness::WaitForFrame(s.sway, s.place, s.view, {s.state}, shot))
      << "the first full-screen frame was never shown; output: " << s.program.Output();

  // The compositor's pointer was left on the question's Yes button, well inside the screen:
  // these moves do not reach its edges, where mouse look now stops.
  const int step = 20;
  ASSERT_NO_FATAL_FAILURE(s.Look(step, 0));
  ASSERT_NO_FATAL_FAILURE(s.Look(-2 * step, 0));
  ASSERT_NO_FATAL_FAILURE(s.Look(0, -step));
  ASSERT_NO_FATAL_FAILURE(s.Look(step, step));

  ASSERT_TRUE(s.sway.Key("Escape"));
  EXPECT_EQ(s.program.WaitForExit(), 0) << s.program.Output();
  EXPECT_EQ(Count(s.program.Output(), "vestigon: the pointer cannot be held"), 1u) << s.program.Output();
}

const Case kRefusedCases[] = {
    {"WaylandFullScreen", Session::Wayland, true, 1},
    {"WaylandFullScreenScale2", Session::Wayland, true, 2},
};

INSTANTIATE_TEST_SUITE_P(Sway, RelativeRefused, ::testing::ValuesIn(kRefusedCases),
                         [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

}  // namespace
