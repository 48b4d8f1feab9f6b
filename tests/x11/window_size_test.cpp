// The window resized, switched to full screen and back, and without the focus: the picture keeps
// its whole-factor scale and the view does not turn unless the person turns it.
#include <gtest/gtest.h>  // before Xlib, whose None and Bool are macros

#include <chrono>
#include <string>
#include <thread>

#include "harness/x_session.h"
#include "support/screen_text.h"

namespace {

using harness::Reply;
using harness::TopWindow;
using harness::ViewSession;
using harness::ViewState;

// Screen pixels of `display` outside the placed picture that are not black.
int LitOutsidePicture(const harness::XServer& x, const TopWindow& display, const harness::Placement& p) {
  const harness::Image image = x.ReadScreen(display);
  int lit = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int px = 0; px < image.width; ++px) {
      const int sx = display.x + px;
      const int sy = display.y + y;
      const bool inside = sx >= p.left && sx < p.left + Canvas::kWidth * p.scale && sy >= p.top &&
                          sy < p.top + Canvas::kHeight * p.scale;
      if (!inside && (image.At(px, y) & 0xFFFFFF) != 0) ++lit;
    }
  }
  return lit;
}

struct WindowSession : ViewSession {
  harness::HeadlessView view;
  ViewState state;  // what the display shows now

  // A window answered No on a width x height screen, at rest, its state read off the screen.
  void OpenWindow(int width, int height) {
    ASSERT_TRUE(view.Ready());
    ASSERT_NO_FATAL_FAILURE(Launch(width, height));
    ASSERT_NO_FATAL_FAILURE(Open(Reply::No));
    const harness::Shot still = harness::WaitForStillFrame(x, place);
    const auto shown = harness::ShownState(still, view);
    ASSERT_TRUE(shown) << "the window shows no state of the view";
    state = *shown;
  }

  // Waits for the display window at `want` (position and size) and places the picture in it.
  void WaitForDisplayAt(const harness::Rect& want) {
    const auto found = x.WaitForWindow([&](const TopWindow& w) {
      return harness::XServer::IsDisplay(w) && static_cast<const harness::Rect&>(w) == want;
    });
    ASSERT_TRUE(found) << "the display never came to " << want.width << "x" << want.height << " at (" << want.x
                       << ", " << want.y << ")";
    display = *found;
    place = harness::PlacementIn(display);
  }

  // The screen shows the headless frame of `state`, whole-factor scaled by `scale`, on black.
  void ExpectUnturnedAt(int scale) {
    ASSERT_EQ(place.scale, scale);
    harness::Shot shot;
    const auto match = harness::WaitForFrame(x, place, view, {state}, shot);
    ASSERT_TRUE(shot.ok) << "cannot read the screen";
    EXPECT_EQ(shot.uneven, 0) << "display pixels not shown as whole " << scale << "x" << scale << " blocks";
    EXPECT_TRUE(match) << "expected " << harness::Describe(state) << "; "
                       << harness::Differences(*shot.frame, view.Draw(state)) << " pixels differ; status line reads \""
                       << ReadLine(*shot.frame, 0) << "\"";
    EXPECT_EQ(LitOutsidePicture(x, display, place), 0) << "the bars are not black";
  }

  // A move of (mx, my) screen pixels from the centre turns and tilts the view by (turn, tilt).
  void ExpectLook(const harness::PointerMove& m) {
    ASSERT_TRUE(harness::WaitUntil([&] { return x.Pointer() == OnScreen(160, 120); })) << "the pointer is not at the centre";
    harness::Shot shot;
    bool verticalLost = false;
    ASSERT_NO_FATAL_FAILURE(Look(view, m, state, shot, verticalLost));
    EXPECT_EQ(harness::StatusYaw(*shot.frame), static_cast<double>(state.yaw));
    if (verticalLost) testing::Test::RecordProperty("vertical_part_lost", 1);
  }
};

// Resized as a window manager would resize it (no window manager runs here: the size is set on
// the window itself).
TEST(ResizedWindow, ShowsThePictureAtTheLargestWholeFactorCentredOnBlackAndTheViewUnturned) {
  struct Case {
    const char* name;
    harness::Rect window;  // the new place and size
    int scale;
  };
  const Case cases[] = {
      {"960x720, exactly 3x", {0, 0, 960, 720}, 3},
      {"1000x700, 2x with bars on all sides", {100, 50, 1000, 700}, 2},
      {"639x479, still 1x", {10, 10, 639, 479}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowSession s;
    ASSERT_NO_FATAL_FAILURE(s.OpenWindow(1280, 960));
    const std::string id = std::to_string(s.display.id);
    ASSERT_TRUE(s.x.Xdotool({"windowsize", id, std::to_string(c.window.width), std::to_string(c.window.height)}));
    ASSERT_TRUE(s.x.Xdotool({"windowmove", id, std::to_string(c.window.x), std::to_string(c.window.y)}));
    ASSERT_NO_FATAL_FAILURE(s.WaitForDisplayAt(c.window));
    ASSERT_NO_FATAL_FAILURE(s.ExpectUnturnedAt(c.scale));
    // The pointer is back where the mouse look wants it, in the picture's new place.
    EXPECT_TRUE(harness::WaitUntil([&] { return s.x.Pointer() == s.OnScreen(160, 120); }));

    // Screen pixels over the factor: at 3x, 30 pixels are 10 display pixels, 10 degrees.
    const int k = c.scale;
    ASSERT_NO_FATAL_FAILURE(s.ExpectLook({10 * k, -5 * k, 10, 5}));
    ASSERT_NO_FATAL_FAILURE(s.ExpectLook({-7 * k, 3 * k, -7, -3}));
    ASSERT_TRUE(s.x.Key("Escape"));
    EXPECT_EQ(s.program.WaitForExit(), 0);
    EXPECT_EQ(s.program.Output(), "");
  }
}

// Alt+Enter or F11 goes full screen (the desktop covered: Xvfb has no 320x240 mode beside its
// own) and either comes back to the window's size and place; the view never turns on the way.
TEST(FullScreenSwitch, AltEnterOrF11GoesFullScreenAndBackToTheSameWindow) {
  struct Case {
    const char* name;
    const char* there;
    const char* back;
  };
  const Case cases[] = {
      {"Alt+Enter both ways", "alt+Return", "alt+Return"},
      {"F11 both ways", "F11", "F11"},
      {"Alt+Enter there, F11 back", "alt+Return", "F11"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowSession s;
    ASSERT_NO_FATAL_FAILURE(s.OpenWindow(1280, 960));
    const std::string id = std::to_string(s.display.id);
    const harness::Rect window{30, 40, 960, 720};
    ASSERT_TRUE(s.x.Xdotool({"windowsize", id, "960", "720"}));
    ASSERT_TRUE(s.x.Xdotool({"windowmove", id, "30", "40"}));
    ASSERT_NO_FATAL_FAILURE(s.WaitForDisplayAt(window));
    ASSERT_NO_FATAL_FAILURE(s.ExpectUnturnedAt(3));

    ASSERT_TRUE(s.x.Key(c.there));
    ASSERT_NO_FATAL_FAILURE(s.WaitForDisplayAt({0, 0, 1280, 960}));
    ASSERT_NO_FATAL_FAILURE(s.ExpectUnturnedAt(4));
    ASSERT_NO_FATAL_FAILURE(s.ExpectLook({8, 4, 2, -1}));

    ASSERT_TRUE(s.x.Key(c.back));
    ASSERT_NO_FATAL_FAILURE(s.WaitForDisplayAt(window));
    ASSERT_NO_FATAL_FAILURE(s.ExpectUnturnedAt(3));
    ASSERT_NO_FATAL_FAILURE(s.ExpectLook({30, 0, 10, 0}));

    ASSERT_TRUE(s.x.Key("Escape"));
    EXPECT_EQ(s.program.WaitForExit(), 0);
    EXPECT_EQ(s.program.Output(), "");
  }
}

// Opened full screen, the first switch goes to a window of the display's size, centred.
TEST(FullScreenSwitch, FromFullScreenOpenedByYesToACentredWindow) {
  WindowSession s;
  ASSERT_TRUE(s.view.Ready());
  ASSERT_NO_FATAL_FAILURE(s.Launch(960, 720));
  ASSERT_NO_FATAL_FAILURE(s.AnswerYesWithPointerAt(s.box.x + s.box.width / 2, s.box.y + s.box.height / 2));
  ASSERT_NO_FATAL_FAILURE(s.WaitForDisplay(false));
  s.state = ViewState{1.5f, 18.5f, -160.0f, -80.0f};  // the first frame's
  ASSERT_NO_FATAL_FAILURE(s.ExpectUnturnedAt(3));

  ASSERT_TRUE(s.x.Key("alt+Return"));
  ASSERT_NO_FATAL_FAILURE(s.WaitForDisplayAt({320, 240, 320, 240}));
  ASSERT_NO_FATAL_FAILURE(s.ExpectUnturnedAt(1));
  ASSERT_NO_FATAL_FAILURE(s.ExpectLook({5, 5, 5, -5}));
  ASSERT_TRUE(s.x.Key("Escape"));
  EXPECT_EQ(s.program.WaitForExit(), 0);
}

// Without the focus the pointer is the person's: moving it over the window turns nothing and it
// stays where the person leaves it; with the focus back the view is as it was, the pointer taken.
TEST(Focus, WhileAwayThePointerTurnsNothingAndTheReturnTurnsNothing) {
  WindowSession s;
  ASSERT_NO_FATAL_FAILURE(s.OpenWindow(640, 480));
  const Window elsewhere = s.x.CreateFocusWindow();
  ASSERT_TRUE(s.x.MoveFocus(elsewhere));
  std::this_thread::sleep_for(std::chrono::milliseconds(400));  // SDL reports the loss late
  for (const auto& [dx, dy] : {std::pair{-100, -60}, std::pair{90, 70}, std::pair{-3, 100}}) {
    const auto [cx, cy] = s.OnScreen(160, 120);
    ASSERT_TRUE(s.x.MovePointer(cx + dx, cy + dy));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(s.x.Pointer(), std::make_pair(cx + dx, cy + dy)) << "the pointer was taken without the focus";
  }
  ASSERT_NO_FATAL_FAILURE(s.ExpectUnturnedAt(1));

  ASSERT_TRUE(s.x.MoveFocus(s.display.id));
  EXPECT_TRUE(harness::WaitUntil([&] { return s.x.Pointer() == s.OnScreen(160, 120); }))
      << "the pointer was not taken back";
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_NO_FATAL_FAILURE(s.ExpectUnturnedAt(1));
  ASSERT_NO_FATAL_FAILURE(s.ExpectLook({-12, 9, -12, -9}));
  ASSERT_TRUE(s.x.Key("Escape"));
  EXPECT_EQ(s.program.WaitForExit(), 0);
}

}  // namespace
