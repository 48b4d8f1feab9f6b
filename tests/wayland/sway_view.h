// sway_view.h -- the program's picture read off the compositor's screen and matched against headless frames.
// Include it after gtest.
#pragma once

#include <algorithm>
#include <optional>
#include <vector>

#include "wayland/sway_harness.h"
#include "x11/view_match.h"

namespace wl {

using x11::HeadlessView;
using x11::Shot;
using x11::ViewState;

// Where the picture sits: its top-left corner in layout pixels, how many layout pixels a display
// pixel takes (the program's whole-number scaling) and how many output pixels (that times the
// output's scale).
struct Placement {
  int left = 0;
  int top = 0;
  int layoutScale = 1;
  int pixelScale = 1;
};

inline Placement PlacementIn(const View& display, int outputScale) {
  Placement p;
  p.layoutScale = std::max(1, std::min(display.width / Canvas::kWidth, display.height / Canvas::kHeight));
  p.pixelScale = p.layoutScale * outputScale;
  p.left = display.x + (display.width - Canvas::kWidth * p.layoutScale) / 2;
  p.top = display.y + (display.height - Canvas::kHeight * p.layoutScale) / 2;
  return p;
}

inline Shot TakeShot(const Sway& sway, const Placement& p) {
  Shot shot;
  const auto image =
      sway.Screenshot(p.left, p.top, Canvas::kWidth * p.layoutScale, Canvas::kHeight * p.layoutScale);
  const int s = p.pixelScale;
  const int w = Canvas::kWidth * s;
  if (!image || image->width != w || image->height != Canvas::kHeight * s) return shot;
  Rgba* out = shot.frame->Pixels();
  for (int y = 0; y < Canvas::kHeight; ++y) {
    for (int x = 0; x < Canvas::kWidth; ++x) {
      const uint32_t first = image->pixels[static_cast<size_t>(y * s * w + x * s)];
      bool even = true;
      for (int by = 0; by < s; ++by) {
        for (int bx = 0; bx < s; ++bx) {
          even = even && image->pixels[static_cast<size_t>((y * s + by) * w + x * s + bx)] == first;
        }
      }
      shot.uneven += even ? 0 : 1;
      out[y * Canvas::kWidth + x] = first;
    }
  }
  shot.ok = true;
  return shot;
}

using x11::WaitForFrame;
using x11::WaitForStillFrame;

// The unwalked state a shot shows: the heading from its status line, the horizon found by
// trying every one the mouse look allows. Nothing when no such state draws the same picture.
inline std::optional<ViewState> ShownState(const Shot& shot, HeadlessView& view) {
  if (!shot.ok) return std::nullopt;
  const auto yaw = x11::StatusYaw(*shot.frame);
  if (!yaw) return std::nullopt;
  ViewState s;
  s.yaw = static_cast<float>(*yaw);
  for (int horizon = -80; horizon <= 240; ++horizon) {
    s.horizon = static_cast<float>(horizon);
    if (x11::Differences(*shot.frame, view.Draw(s)) == 0) return s;
  }
  return std::nullopt;
}

}  // namespace wl
