// view_match.h -- the real program's picture read off the screen and matched against headless frames.
// Include it after gtest and x11_harness.h.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/frame.h"
#include "app/program.h"
#include "platform/headless/headless.h"
#include "player/player.h"
#include "support/screen_text.h"
#include "x11/x11_harness.h"

namespace x11 {

inline constexpr int kStatusRows = kGlyphHeight;  // the status line's text row
inline constexpr int kDotLeft = 159;  // the pointer dot after the warp to (160, 120): 2 x 2 pixels
inline constexpr int kDotTop = 119;

// The state the program shows; the position moves only by walking.
using ViewState = TViewer;

inline std::string Describe(const ViewState& s) {
  char text[96];
  std::snprintf(text, sizeof text, "(x %.6g, y %.6g, yaw %.9g, horizon %.9g)", static_cast<double>(s.x),
                static_cast<double>(s.y), static_cast<double>(s.yaw), static_cast<double>(s.horizon));
  return text;
}

// Pixels the comparison leaves out: the status line (its frame count differs) and the dot.
inline bool Compared(int x, int y) {
  if (y < kStatusRows) return false;
  return !(x >= kDotLeft && x <= kDotLeft + 1 && y >= kDotTop && y <= kDotTop + 1);
}

inline constexpr uint32_t kRgb = 0x00FFFFFFu;  // the screen has no alpha

// The 320 x 240 picture on the screen, read from its scaled and centred place in the display window.
struct Shot {
  std::unique_ptr<Canvas> frame = std::make_unique<Canvas>();  // one pixel per display pixel
  int uneven = 0;  // display pixels whose screen block is not of one colour
  bool ok = false;
};

// Where the picture sits on the screen: the display window, scaled by a whole factor and centred.
struct Placement {
  int left = 0;
  int top = 0;
  int scale = 1;
};

inline Placement PlacementIn(const TopWindow& display) {
  Placement p;
  p.scale = std::max(1, std::min(display.width / Canvas::kWidth, display.height / Canvas::kHeight));
  p.left = display.x + (display.width - Canvas::kWidth * p.scale) / 2;
  p.top = display.y + (display.height - Canvas::kHeight * p.scale) / 2;
  return p;
}

inline Shot TakeShot(const XServer& x, const Placement& p) {
  Shot shot;
  const int w = Canvas::kWidth * p.scale;
  const int h = Canvas::kHeight * p.scale;
  const std::vector<uint32_t> screen = x.ReadScreen(p.left, p.top, w, h);
  if (screen.size() != static_cast<size_t>(w * h)) return shot;
  Rgba* out = shot.frame->Pixels();
  for (int y = 0; y < Canvas::kHeight; ++y) {
    for (int px = 0; px < Canvas::kWidth; ++px) {
      const uint32_t first = screen[static_cast<size_t>(y * p.scale * w + px * p.scale)];
      bool even = true;
      for (int by = 0; by < p.scale; ++by) {
        for (int bx = 0; bx < p.scale; ++bx) {
          even = even && screen[static_cast<size_t>((y * p.scale + by) * w + px * p.scale + bx)] == first;
        }
      }
      shot.uneven += even ? 0 : 1;
      out[y * Canvas::kWidth + px] = first;
    }
  }
  shot.ok = true;
  return shot;
}

// Compared pixels whose colour differs.
inline int Differences(const Canvas& a, const Canvas& b) {
  int count = 0;
  for (int y = 0; y < Canvas::kHeight; ++y) {
    for (int x = 0; x < Canvas::kWidth; ++x) {
      if (Compared(x, y) && ((a.Pixel(x, y) ^ b.Pixel(x, y)) & kRgb) != 0) ++count;
    }
  }
  return count;
}

// The first compared pixel that differs, for messages.
inline std::string FirstDifference(const Canvas& shown, const Canvas& expected) {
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

// The heading the status line shows, when it reads "FPS: <n> | PYAW: <yaw>".
inline std::optional<double> StatusYaw(const Canvas& frame) {
  const std::string line = ReadLine(frame, 0);
  int fps = -1;
  char yaw[32] = {};
  int end = 0;
  if (std::sscanf(line.c_str(), "FPS: %d | PYAW: %31s%n", &fps, yaw, &end) != 2) return std::nullopt;
  if (static_cast<size_t>(end) != line.size() || fps < 0) return std::nullopt;
  char* rest = nullptr;
  const double value = std::strtod(yaw, &rest);
  if (*rest != '\0') return std::nullopt;
  return value;
}

// The real start-up on the headless backend, drawing frames for any state the way the loop does.
class HeadlessView {
 public:
  HeadlessView() {
    headless_.answer = Answer::No;
    walker_.HeldBeforeStart(Keys::W);
    int exitCode = 0;
    game_ = StartUp(platform_, random_, exitCode);
  }

  bool Ready() const { return game_ != nullptr; }

  // A frame after the first one, which starts from a cleared back buffer.
  const Canvas& Draw(const ViewState& s) {
    game_->canvas.Clear();
    DrawFrame({game_->grid, game_->atlas, s, 0, kLookCentre}, game_->canvas);
    return game_->canvas;
  }

  // One frame's movement step with only W held.
  ViewState StepForward(const ViewState& s) {
    TViewer viewer = s;
    MoveViewer(viewer, game_->grid, walker_);
    return viewer;
  }

 private:
  HeadlessPlatform headless_;
  Platform platform_ = headless_.platform();
  HeadlessPlatform walker_;
  Random random_{1};
  std::unique_ptr<Game> game_;
};

// Polls the screen until it shows a frame equal, block for block, to one of `candidates`;
// the index of that candidate, or nothing after `timeoutMs`. `last` keeps the last shot.
// Any screen that TakeShot(screen, placement) reads: an X server here, a compositor elsewhere.
template <class Screen, class Where>
std::optional<size_t> WaitForFrame(const Screen& x, const Where& p, HeadlessView& view,
                                   const std::vector<ViewState>& candidates, Shot& last, int timeoutMs = kWaitMs) {
  std::optional<size_t> hit;
  WaitUntil(
      [&] {
        last = TakeShot(x, p);
        if (!last.ok || last.uneven != 0) return false;
        for (size_t i = 0; i < candidates.size() && !hit; ++i) {
          if (Differences(*last.frame, view.Draw(candidates[i])) == 0) hit = i;
        }
        return hit.has_value();
      },
      timeoutMs);
  return hit;
}

// Waits until two shots `gapMs` apart show the same compared pixels; that shot, or one with ok false.
template <class Screen, class Where>
Shot WaitForStillFrame(const Screen& x, const Where& p, int gapMs = 80, int timeoutMs = kWaitMs) {
  Shot previous = TakeShot(x, p);
  Shot still;
  WaitUntil(
      [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
        Shot next = TakeShot(x, p);
        const bool same = previous.ok && next.ok && Differences(*previous.frame, *next.frame) == 0;
        previous = std::move(next);
        if (same) still = std::move(previous);
        return same;
      },
      timeoutMs);
  return still;
}

// A screen with the program on it, its question answered and its display open with the focus.
struct ViewSession {
  XServer x;
  ProgramRun program;
  TopWindow box;
  TopWindow display;
  Placement place;

  void Launch(int width, int height) {
    ASSERT_TRUE(x.Start(width, height)) << "Xvfb did not start";
    // Sanitizer builds: Mesa and Xlib keep allocations to the end.
    ASSERT_TRUE(program.Start(VESTIGON_PROGRAM, x.Name(), {"ASAN_OPTIONS=detect_leaks=0"}));
    const auto found = x.WaitForWindow(XServer::IsQuestionBox);
    ASSERT_TRUE(found) << "no question box; output: " << program.Output();
    box = *found;
  }

  bool OverBox(int px, int py) const {
    return px >= box.x && px < box.x + box.width && py >= box.y && py < box.y + box.height;
  }

  // Yes by the Return key, with the pointer resting at (px, py) over the box: the display
  // then opens under a pointer that has not moved since.
  void AnswerYesWithPointerAt(int px, int py) {
    ASSERT_TRUE(OverBox(px, py)) << "(" << px << ", " << py << ") is not over the question box";
    ASSERT_TRUE(x.MovePointer(px, py));
    ASSERT_TRUE(x.Key("Return"));
  }

  // Screen point of a display position.
  std::pair<int, int> OnScreen(int dx, int dy) const {
    return {place.left + dx * place.scale, place.top + dy * place.scale};
  }

  // Waits for the display, its focus, and the pointer re-centred by the mouse look.
  void WaitForDisplay() {
    const auto found = x.WaitForWindow(XServer::IsDisplay);
    ASSERT_TRUE(found) << "no display window; output: " << program.Output();
    display = *found;
    place = PlacementIn(display);
    ASSERT_TRUE(x.WaitForFocus(display.id)) << "the display never got the input focus";
    const std::pair<int, int> centre = OnScreen(160, 120);
    ASSERT_TRUE(WaitUntil([&] { return x.Pointer() == centre; })) << "the pointer never came to the centre";
  }

  // The state the status line shows the heading of; nothing when the line cannot be read.
  std::optional<double> ShownYaw() const {
    const Shot shot = TakeShot(x, place);
    return shot.ok ? StatusYaw(*shot.frame) : std::nullopt;
  }

  // Moves the pointer from the centre by (mx, my) screen pixels in one motion.
  bool MovePointerBy(int mx, int my) const {
    const auto [cx, cy] = OnScreen(160, 120);
    return x.Xdotool({"mousemove", std::to_string(cx + mx), std::to_string(cy + my)});
  }

  // Turns the view with horizontal pointer moves until the status line shows `yaw`; a move
  // the program loses (reported between the two reads of one delta) is made again. Then waits
  // for the pointer back in the middle: the mouse look warps it only once the program has taken
  // the focus (SDL reports it some 200 ms late), and keys pressed before that are cleared.
  void TurnTo(double yaw, bool waitForFocus = true) {
    for (int attempt = 0; attempt < 4; ++attempt) {
      std::optional<double> shown;
      WaitUntil([&] { return (shown = ShownYaw()).has_value(); });
      ASSERT_TRUE(shown) << "the status line cannot be read";
      if (*shown == yaw) break;
      const int move = static_cast<int>(std::lround((*shown - yaw) * place.scale));
      ASSERT_TRUE(MovePointerBy(move, 0));
      WaitUntil([&] { return ShownYaw() == yaw; }, 2000);
    }
    ASSERT_EQ(ShownYaw(), yaw) << "the view never turned there";
    if (waitForFocus) {
      ASSERT_TRUE(WaitUntil([&] { return x.Pointer() == OnScreen(160, 120); }))
          << "the pointer never came back to the centre";
    }
  }
};

}  // namespace x11
