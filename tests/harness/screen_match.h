// screen_match.h -- the program's picture read off a screen and matched against headless frames.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/program.h"
#include "canvas/canvas.h"
#include "harness/image.h"
#include "harness/process.h"
#include "platform/headless/headless.h"
#include "player/player.h"

namespace harness {

// The state the program shows; the position moves only by walking.
using ViewState = TViewer;

std::string Describe(const ViewState& s);

// The 320 x 240 picture on the screen, read from its scaled and centred place in the display window.
struct Shot {
  std::unique_ptr<Canvas> frame = std::make_unique<Canvas>();  // one pixel per display pixel
  int uneven = 0;  // display pixels whose block on the screen is not of one colour
  bool ok = false;
};

// Where the picture sits in a display window, scaled by a whole factor and centred: its top-left
// corner in screen coordinates (layout pixels on a compositor), how many of those a display pixel
// takes, and how many pixels of a screenshot (that times the output's scale).
struct Placement {
  int left = 0;
  int top = 0;
  int scale = 1;
  int pixelScale = 1;
};

Placement PlacementIn(const Rect& display, int outputScale = 1);

// A screenshot of the placed picture, `pixelScale` pixels a display pixel, as one display pixel each.
Shot Downsample(const Image& image, int pixelScale);

// Compared pixels whose colour differs: all but the status line (its frame count differs) and
// the pointer dot.
int Differences(const Canvas& a, const Canvas& b);

// The first compared pixel that differs, for messages.
std::string FirstDifference(const Canvas& shown, const Canvas& expected);

// The heading the status line shows, when it reads "FPS: <n> | PYAW: <yaw>".
std::optional<double> StatusYaw(const Canvas& frame);

// The real start-up on the headless backend, drawing frames for any state the way the loop does.
class HeadlessView {
 public:
  HeadlessView();
  HeadlessView(const HeadlessView&) = delete;
  HeadlessView& operator=(const HeadlessView&) = delete;
  ~HeadlessView();

  bool Ready() const { return game_ != nullptr; }

  // A frame after the first one, which starts from a cleared back buffer.
  const Canvas& Draw(const ViewState& s);

  // One frame's movement step with only W held.
  ViewState StepForward(const ViewState& s);

 private:
  HeadlessPlatform headless_;
  Platform platform_ = headless_.platform();
  HeadlessPlatform walker_;
  Random random_{1};
  std::unique_ptr<Game> game_;
};

// The unwalked state a shot shows: the heading from its status line, the horizon found by
// trying every one the mouse look allows. Nothing when no such state draws the same picture.
std::optional<ViewState> ShownState(const Shot& shot, HeadlessView& view);

// How many forward steps from `start`, 1 to `most`, lead to the picture `shown`, in `steps`; a
// failure naming the status line when none does.
testing::AssertionResult StepsWalked(HeadlessView& view, const Canvas& shown, ViewState start, int most, int& steps);

using ShotSource = std::function<Shot()>;

// Takes shots until one equals, block for block, one of `candidates`; the index of that candidate,
// or nothing after `timeoutMs`. `last` keeps the last shot.
std::optional<size_t> WaitForFrame(const ShotSource& take, HeadlessView& view,
                                   const std::vector<ViewState>& candidates, Shot& last, int timeoutMs = kWaitMs);

// Waits until two shots `gapMs` apart show the same compared pixels; that shot, or one with ok false.
Shot WaitForStillFrame(const ShotSource& take, int gapMs = 80, int timeoutMs = kWaitMs);

// The same on any screen that TakeShot(screen, placement) reads: an X server or a compositor.
template <class Screen>
std::optional<size_t> WaitForFrame(const Screen& screen, const Placement& p, HeadlessView& view,
                                   const std::vector<ViewState>& candidates, Shot& last, int timeoutMs = kWaitMs) {
  return WaitForFrame([&] { return TakeShot(screen, p); }, view, candidates, last, timeoutMs);
}
template <class Screen>
Shot WaitForStillFrame(const Screen& screen, const Placement& p, int gapMs = 80, int timeoutMs = kWaitMs) {
  return WaitForStillFrame([&] { return TakeShot(screen, p); }, gapMs, timeoutMs);
}

}  // namespace harness
