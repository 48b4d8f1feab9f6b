// screen_match.cpp -- the program's picture read off a screen and matched against headless frames.
#include "harness/screen_match.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "app/frame.h"
#include "support/screen_text.h"

namespace harness {
namespace {

constexpr int kStatusRows = kGlyphHeight;  // the status line's text row
constexpr int kDotLeft = 159;              // the pointer dot after the warp to (160, 120): 2 x 2 pixels
constexpr int kDotTop = 119;
constexpr uint32_t kRgb = 0x00FFFFFFu;     // the screen has no alpha

// Differences and FirstDifference both ask this, so a count above zero always has a pixel to name.
// The dot covers x 159 and 160 on rows 119 and 120, four pixels in all.
bool Compared(int x, int y) {
  if (y < kStatusRows) return false;
  return !(x >= kDotLeft && x <= kDotLeft + 1 && y >= kDotTop && y <= kDotTop + 1);
}

}  // namespace

// Nine significant digits tell any two floats apart, so a printed yaw or horizon can be fed back
// exactly; the position gets six.
std::string Describe(const ViewState& s) {
  char text[96];
  std::snprintf(text, sizeof text, "(x %.6g, y %.6g, yaw %.9g, horizon %.9g)", static_cast<double>(s.x),
                static_cast<double>(s.y), static_cast<double>(s.yaw), static_cast<double>(s.horizon));
  return text;
}

// `start` is a copy, walked one step before each comparison, so the unwalked picture itself is
// never tried. The smallest count that matches wins, and `steps` keeps its old value on failure.
// `shown` must not be the canvas Draw returns, as each Draw overwrites that.
testing::AssertionResult StepsWalked(HeadlessView& view, const Canvas& shown, ViewState start, int most,
                                     int& steps) {
  for (int k = 1; k <= most; ++k) {
    start = view.StepForward(start);
    if (Differences(shown, view.Draw(start)) == 0) {
      steps = k;
      return testing::AssertionSuccess();
    }
  }
  return testing::AssertionFailure() << "the picture is no frame after 1 to " << most
                                     << " forward steps; status line reads \"" << ReadLine(shown, 0) << "\"";
}

// A 1024 x 768 display at (0, 0) fits the picture 3 times both ways, so scale is 3, left (1024 -
// 960) / 2 = 32 and top (768 - 720) / 2 = 24; at output scale 2 pixelScale is 6. A display smaller
// than the picture still gets scale 1.
Placement PlacementIn(const Rect& display, int outputScale) {
  Placement p;
  p.scale = std::max(1, std::min(display.width / Canvas::kWidth, display.height / Canvas::kHeight));
  p.pixelScale = p.scale * outputScale;
  p.left = display.x + (display.width - Canvas::kWidth * p.scale) / 2;
  p.top = display.y + (display.height - Canvas::kHeight * p.scale) / 2;
  return p;
}

Shot Downsample(const Image& image, int pixelScale) {
  Shot shot;
  const int s = pixelScale;
  const int w = Canvas::kWidth * s;
  // Only the exact size passes, which keeps every block read below inside the image; any other
  // size gives a shot with ok false.
  if (image.width != w || image.height != Canvas::kHeight * s) return shot;
  Rgba* out = shot.frame->Pixels();
  for (int y = 0; y < Canvas::kHeight; ++y) {
    for (int x = 0; x < Canvas::kWidth; ++x) {
      const uint32_t first = image.At(x * s, y * s);
      bool even = true;
      for (int by = 0; by < s; ++by) {
        for (int bx = 0; bx < s; ++bx) even = even && image.At(x * s + bx, y * s + by) == first;
      }
      // Counted once a block, however many of its pixels stray; the frame still takes the block's
      // top-left colour.
      shot.uneven += even ? 0 : 1;
      out[y * Canvas::kWidth + x] = first;
    }
  }
  shot.ok = true;
  return shot;
}

int Differences(const Canvas& a, const Canvas& b) {
  int count = 0;
  for (int y = 0; y < Canvas::kHeight; ++y) {
    for (int x = 0; x < Canvas::kWidth; ++x) {
      if (Compared(x, y) && ((a.Pixel(x, y) ^ b.Pixel(x, y)) & kRgb) != 0) ++count;
    }
  }
  return count;
}

std::string FirstDifference(const Canvas& shown, const Canvas& expected) {
  for (int y = 0; y < Canvas::kHeight; ++y) {
    for (int x = 0; x < Canvas::kWidth; ++x) {
      const Rgba s = shown.Pixel(x, y) & kRgb;
      const Rgba e = expected.Pixel(x, y) & kRgb;
      if (Compared(x, y) && s != e) {
        char text[96];
        std::snprintf(text, sizeof text, "(%d, %d) shows %06x, expected %06x (0xBBGGRR)", x, y, s, e);
        return text;
      }
    }
  }
  return "none";
}

std::optional<double> StatusYaw(const Canvas& frame) {
  const std::string line = ReadLine(frame, 0);
  int fps = -1;
  char yaw[32] = {};
  int end = 0;
  // %n is not counted in the result, so 2 means that both values were read; `end` must then reach
  // the line's end, which refuses trailing text.
  if (std::sscanf(line.c_str(), "FPS: %d | PYAW: %31s%n", &fps, yaw, &end) != 2) return std::nullopt;
  if (static_cast<size_t>(end) != line.size() || fps < 0) return std::nullopt;
  char* rest = nullptr;
  const double value = std::strtod(yaw, &rest);
  if (*rest != '\0') return std::nullopt;
  return value;
}

// The game and the walk use separate headless platforms, so the held W reaches StepForward but not
// the start-up. A failed start-up leaves game_ null, which Ready tells; Draw and StepForward need
// it set.
HeadlessView::HeadlessView() {
  headless_.answer = Answer::No;
  walker_.HeldBeforeStart(Keys::W);
  int exitCode = 0;
  game_ = StartUp(platform_, random_, exitCode);
}

HeadlessView::~HeadlessView() = default;

// The result is the game's one canvas, good until the next Draw.
const Canvas& HeadlessView::Draw(const ViewState& s) {
  game_->canvas.Clear();
  DrawFrame({game_->grid, game_->atlas, s, 0, kLookCentre}, game_->canvas);
  return game_->canvas;
}

ViewState HeadlessView::StepForward(const ViewState& s) {
  TViewer viewer = s;
  MoveViewer(viewer, game_->grid, walker_);
  return viewer;
}

// Only yaw and horizon are set, so a shot taken after walking normally matches nothing. Up to 321
// whole horizons are drawn, and the first match is returned.
std::optional<ViewState> ShownState(const Shot& shot, HeadlessView& view) {
  if (!shot.ok) return std::nullopt;
  const auto yaw = StatusYaw(*shot.frame);
  if (!yaw) return std::nullopt;
  ViewState s;
  s.yaw = static_cast<float>(*yaw);
  for (int horizon = -80; horizon <= 240; ++horizon) {
    s.horizon = static_cast<float>(horizon);
    if (Differences(*shot.frame, view.Draw(s)) == 0) return s;
  }
  return std::nullopt;
}

std::optional<size_t> WaitForFrame(const ShotSource& take, HeadlessView& view,
                                   const std::vector<ViewState>& candidates, Shot& last, int timeoutMs) {
  std::optional<size_t> hit;
  WaitUntil(
      [&] {
        last = take();
        // A shot with uneven blocks may be half drawn or misplaced, so it is not compared at all.
        if (!last.ok || last.uneven != 0) return false;
        for (size_t i = 0; i < candidates.size() && !hit; ++i) {
          if (Differences(*last.frame, view.Draw(candidates[i])) == 0) hit = i;
        }
        return hit.has_value();
      },
      timeoutMs);
  return hit;
}

Shot WaitForStillFrame(const ShotSource& take, int gapMs, int timeoutMs) {
  Shot previous = take();
  Shot still;
  WaitUntil(
      [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
        Shot next = take();
        // Compared before the moves below, which empty `next` and then, on a match, `previous`;
        // that is harmless as the wait ends there.
        const bool same = previous.ok && next.ok && Differences(*previous.frame, *next.frame) == 0;
        previous = std::move(next);
        if (same) still = std::move(previous);
        return same;
      },
      timeoutMs);
  return still;
}

}  // namespace harness
