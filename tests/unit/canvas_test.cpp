// Image drawing, grabbing and the mask rule on the software canvas.
#include "canvas/canvas.h"
#include "support/canvas_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "image/image.h"

namespace {

// Checks image drawing, grabbing and the mask rule on the software canvas. Tables of worked-out
// cases run through both DrawImage and DrawImageReference, so a mistake in the reference shows up
// as well as one in a fast path; two seeded comparisons then use the reference as the judge. A
// draw takes its scale and colour from the canvas, so tests set these before the call. The canvas
// tests start from a buffer filled with one background colour, and a pixel that still holds it
// counts as not drawn.
constexpr Rgba kBackground = PackRgba(1, 2, 3);
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Replaces the transparent frame that CreateImage made. The number of pixels is not checked here,
// so callers pass w * h texels. The mask rule is not applied either: texels keep the alpha they
// are given, which the alpha tests rely on, and filtering stays on by default.
std::unique_ptr<Image> MakeImage(int32_t w, int32_t h, std::vector<Rgba> pixels) {
  auto image = CreateImage(w, h, 1);
  image->frames[0] = std::move(pixels);
  return image;
}

// A canvas filled with a colour no draw in these tests produces.
std::unique_ptr<Canvas> FreshCanvas() {
  // Scale and colour keep their defaults, so a test that sets neither draws unscaled and untinted.
  auto canvas = std::make_unique<Canvas>();
  std::fill(canvas->Pixels(), canvas->Pixels() + Canvas::kWidth * Canvas::kHeight, kBackground);
  return canvas;
}

// Both the drawing operation and the reference rule must show each case.
using DrawFn = void (*)(Canvas&, const Image*, float, float, int32_t);
struct Method {
  const char* name;
  DrawFn draw;
};
// DrawImage is a member function, so a lambda without captures turns it into the plain function
// pointer that the reference already is. The names go into the failure messages.
const Method kMethods[] = {
    {"DrawImage", [](Canvas& c, const Image* i, float x, float y, int32_t f) { c.DrawImage(i, x, y, f); }},
    {"DrawImageReference", &DrawImageReference}};

TEST(CanvasDraw, CoversPixelsWhoseCentresLieInsideTheRectangle) {
  struct Case {
    const char* name;
    int32_t w, h;
    float x, y, sx, sy;
    int32_t left, top, right, bottom;  // covered pixels, inclusive; right < left when none
  };
  // Fractional scale: x runs from 0.2 to 0.2 + 2 * 1.5 = 3.2 and takes centres 0.5 to 2.5; y runs
  // from 10 to 14.6 and takes rows 10 to 14. A negative scale extends the rectangle left and up
  // from its position: x = 4 with scale -1 spans 2 to 4, pixels 2 and 3. NaN anywhere, or an
  // infinite position, draws nothing, while an infinite scale fills from the position to the
  // screen's edge.
  const Case cases[] = {
      {"whole position", 2, 2, 0, 0, 1, 1, 0, 0, 1, 1},
      {"left edge on a centre is inside", 2, 2, 0.5f, 0.5f, 1, 1, 0, 0, 1, 1},
      {"just past a centre misses it", 2, 2, 0.51f, 0.51f, 1, 1, 1, 1, 2, 2},
      {"just before a centre takes it", 2, 2, 0.49f, 0.49f, 1, 1, 0, 0, 1, 1},
      {"half off the top-left", 2, 2, -0.5f, -1.25f, 1, 1, 0, 0, 0, 0},
      {"fractional scale", 2, 2, 0.2f, 10.0f, 1.5f, 2.3f, 0, 10, 2, 14},
      {"bottom edge on a centre is outside", 2, 2, 0.0f, 10.0f, 1, 2.25f, 0, 10, 1, 13},
      {"too thin to reach a centre", 2, 2, 0.0f, 0.0f, 0.25f, 1, 0, 0, -1, 1},
      {"thin but over a centre", 2, 2, 0.1f, 0.0f, 0.25f, 1, 0, 0, 0, 1},
      {"clipped at the bottom-right", 4, 4, 318.0f, 238.5f, 1, 1, 318, 238, 319, 239},
      {"past the right edge", 2, 2, 319.6f, 0.0f, 1, 1, 0, 0, -1, 1},
      {"mirrored by a negative scale", 2, 2, 4.0f, 4.0f, -1, -1.5f, 2, 1, 3, 3},
      {"zero scale", 2, 2, 5.0f, 5.0f, 0, 1, 0, 0, -1, 1},
      {"NaN position", 2, 2, kNaN, 5.0f, 1, 1, 0, 0, -1, 1},
      {"NaN scale", 2, 2, 5.0f, 5.0f, 1, kNaN, 0, 0, -1, 1},
      {"infinite scale runs to the edge", 2, 2, 300.0f, 230.0f, kInf, kInf, 300, 230, 319, 239},
      {"huge scale from far above", 1, 64, 7.0f, -5.0e8f, 2, 1.0e7f, 7, 0, 8, 239},
      {"infinite position", 2, 2, -kInf, 0.0f, 1, 1, 0, 0, -1, 1},
  };
  for (const Method& m : kMethods) {
    for (const Case& c : cases) {
      const Rgba ink = PackRgba(10, 200, 30);
      // One colour throughout, so any mix of texels gives the same ink and the test sees coverage
      // alone.
      auto image = MakeImage(c.w, c.h, std::vector<Rgba>(size_t(c.w * c.h), ink));
      auto canvas = FreshCanvas();
      canvas->SetScale(c.sx, c.sy);
      m.draw(*canvas, image.get(), c.x, c.y, 0);
      // Counts wrong pixels and expects zero once, so a bad case gives one message and not up to
      // 76800.
      int32_t wrong = 0;
      for (int32_t py = 0; py < Canvas::kHeight; ++py)
        for (int32_t px = 0; px < Canvas::kWidth; ++px) {
          const bool inside = px >= c.left && px <= c.right && py >= c.top && py <= c.bottom;
          wrong += canvas->Pixel(px, py) != (inside ? ink : kBackground);
        }
      EXPECT_EQ(wrong, 0) << m.name << ": " << c.name;
    }
  }
}

// A pixel centre maps back to s = (px + 0.5 - x) / scale - 0.5, counted in texels from the first
// texel's centre. It is clamped to the first and last texel, and the two texels around it are
// mixed by the fraction. At x = 0.25, pixel 1 has s = 0.75, so red is 40 + 0.75 * 200 = 190.
TEST(CanvasDraw, SamplesLinearlyWithClampedEdgesAndRoundsToNearest) {
  // Red carries the value under test; green and blue are equal in all texels, so mixing must leave
  // them as they are.
  auto red = [](uint32_t r) { return PackRgba(r, 100, 7); };
  struct Case {
    const char* name;
    int32_t w, h;
    std::vector<Rgba> texels;
    float x, y, sx, sy;
    int32_t px, py;
    uint32_t expectedRed;
  };
  // Horizontal ramp: 2 texels (40, 240) over 8 pixels; s = (px + 0.5) / 4 - 0.5.
  const std::vector<Rgba> ramp{red(40), red(240)};
  // 2 x 2: top row 0, 100; bottom row 200, 40.
  const std::vector<Rgba> quad{red(0), red(100), red(200), red(40)};
  // In the rounding cases reds 10 and 11 are mixed at s = 0.5 and s = 0.25, giving 10.5 and 10.25.
  // In the clamped corner s is 7.5 / 4 - 0.5 = 1.375 on both axes, past the last texel, so the
  // bottom-right texel comes through unmixed.
  const Case cases[] = {
      {"clamped before the first texel centre", 2, 1, ramp, 0, 0, 4, 1, 0, 0, 40},
      {"clamped at the first texel", 2, 1, ramp, 0, 0, 4, 1, 1, 0, 40},
      {"one eighth of the way", 2, 1, ramp, 0, 0, 4, 1, 2, 0, 65},
      {"three eighths", 2, 1, ramp, 0, 0, 4, 1, 3, 0, 115},
      {"five eighths", 2, 1, ramp, 0, 0, 4, 1, 4, 0, 165},
      {"seven eighths", 2, 1, ramp, 0, 0, 4, 1, 5, 0, 215},
      {"clamped past the last texel", 2, 1, ramp, 0, 0, 4, 1, 7, 0, 240},
      {"the same down a column", 1, 2, ramp, 0, 0, 2, 4, 1, 3, 115},
      {"half way rounds up", 2, 1, {red(10), red(11)}, 0.5f, 0, 1, 1, 1, 0, 11},
      {"a quarter rounds down", 2, 1, {red(10), red(11)}, 0, 0, 2, 1, 1, 0, 10},
      // s = (0.375, 0.125): top 37.5, bottom 140, mixed 50.3125.
      {"both axes", 2, 2, quad, 0, 0, 4, 4, 3, 2, 50},
      {"clamped corner", 2, 2, quad, 0, 0, 4, 4, 7, 7, 40},
      {"fractional position, unscaled", 2, 1, ramp, 0.25f, 0, 1, 1, 1, 0, 190},
  };
  for (const Method& m : kMethods) {
    for (const Case& c : cases) {
      auto image = MakeImage(c.w, c.h, c.texels);
      auto canvas = FreshCanvas();
      canvas->SetScale(c.sx, c.sy);
      m.draw(*canvas, image.get(), c.x, c.y, 0);
      const Rgba p = canvas->Pixel(c.px, c.py);
      EXPECT_EQ(RedOf(p), c.expectedRed) << m.name << ": " << c.name;
      EXPECT_EQ(GreenOf(p), 100u) << m.name << ": " << c.name;
      EXPECT_EQ(AlphaOf(p), 255u) << m.name << ": " << c.name;
    }
  }
}

// A 1 x 1 image at a whole position has no neighbour to mix with, so the tint is seen alone.
// Products 128 and 127 lie on either side of 127.5, where product / 255 starts to round to 1, so
// plain truncation would fail here.
TEST(CanvasDraw, TintMultipliesByColourOver255AndRounds) {
  struct Case {
    Rgba texel;
    int32_t r, g, b;
    Rgba expected;
  };
  const Case cases[] = {
      {PackRgba(200, 100, 50), 255, 255, 255, PackRgba(200, 100, 50)},
      {PackRgba(200, 100, 50), 128, 255, 0, PackRgba(100, 100, 0)},  // 100.39
      {PackRgba(1, 1, 255), 128, 127, 127, PackRgba(1, 0, 127)},     // 0.502, 0.498
      {PackRgba(128, 127, 3), 1, 1, 85, PackRgba(1, 0, 1)},          // 0.502, 0.498, 1.0
      {PackRgba(90, 90, 90), 300, -5, 255, PackRgba(90, 0, 90)},     // colour clamped
  };
  for (const Method& m : kMethods) {
    for (const Case& c : cases) {
      auto image = MakeImage(1, 1, {c.texel});
      auto canvas = FreshCanvas();
      canvas->SetColor(c.r, c.g, c.b);
      m.draw(*canvas, image.get(), 3, 4, 0);
      EXPECT_EQ(canvas->Pixel(3, 4), c.expected)
          << m.name << ": colour " << c.r << " " << c.g << " " << c.b;
    }
  }
}

// The threshold is 127.5 and applies to the alpha after mixing. A pixel that passes is written
// with alpha 255, whatever was mixed. Colours are mixed without weighting by alpha, so half way
// between a transparent 9 and an opaque 200 is 104.5, rounded to 105.
TEST(CanvasDraw, AlphaTestDiscardsBelowHalfAndOverwritesOtherwise) {
  struct Case {
    const char* name;
    std::vector<Rgba> texels;  // 2 x 1
    // Sets the mix at pixel 1, where s = 1 - x: 0.5 gives half of each texel, 0.75 a quarter of
    // the second.
    float x;
    Rgba expected;  // at pixel (1, 0)
  };
  const Case cases[] = {
      {"opaque", {PackRgba(50, 60, 70), PackRgba(50, 60, 70)}, 0, PackRgba(50, 60, 70)},
      {"alpha 128 overwrites, no blending",
       {PackRgba(50, 60, 70, 128), PackRgba(50, 60, 70, 128)},
       0,
       PackRgba(50, 60, 70)},
      {"alpha 127 is discarded",
       {PackRgba(50, 60, 70, 127), PackRgba(50, 60, 70, 127)},
       0,
       kBackground},
      {"transparent is discarded", {PackRgba(0, 0, 0, 0), PackRgba(0, 0, 0, 0)}, 0, kBackground},
      // Half way between alpha 0 and 255 is 127.5: not below one half, so kept.
      {"mixed alpha exactly one half",
       {PackRgba(9, 9, 9, 0), PackRgba(200, 200, 200)},
       0.5f,
       PackRgba(105, 105, 105)},
      // A quarter of the way: alpha 63.75.
      {"mixed alpha below one half",
       {PackRgba(9, 9, 9, 0), PackRgba(200, 200, 200)},
       0.75f,
       kBackground},
  };
  for (const Method& m : kMethods) {
    for (const Case& c : cases) {
      auto image = MakeImage(2, 1, c.texels);
      auto canvas = FreshCanvas();
      m.draw(*canvas, image.get(), c.x, 0, 0);
      EXPECT_EQ(canvas->Pixel(1, 0), c.expected) << m.name << ": " << c.name;
    }
  }
}

// The images have one frame, so 0 is the one valid index. Pixel (0, 0) is checked because a draw
// that went ahead would have coloured it.
TEST(CanvasDraw, NothingToDrawLeavesTheBufferAlone) {
  auto image = MakeImage(2, 2, std::vector<Rgba>(4, PackRgba(9, 9, 9)));
  auto broken = MakeImage(2, 2, std::vector<Rgba>(4, PackRgba(9, 9, 9)));
  broken->frames[0].resize(3);  // a frame that lost pixels must not be read past its end
  struct Case {
    const char* name;
    const Image* image;
    int32_t frame;
  };
  const Case cases[] = {{"no image", nullptr, 0},
                        {"frame past the last", image.get(), 1},
                        {"negative frame", image.get(), -1},
                        {"short frame", broken.get(), 0}};
  for (const Method& m : kMethods) {
    for (const Case& c : cases) {
      auto canvas = FreshCanvas();
      m.draw(*canvas, c.image, 0, 0, c.frame);
      EXPECT_EQ(canvas->Pixel(0, 0), kBackground) << m.name << ": " << c.name;
    }
  }
}

// The fast paths against the pixel-by-pixel rule over the shapes the view draws
// (columns, the floor strip, whole textures) and arbitrary ones.
TEST(CanvasDraw, FastPathsMatchTheReferenceRule) {
  // A fixed seed makes a failing trial repeat with the same standard library. The engine's output
  // is standardised but that of the distributions is not, so another library may run other trials.
  std::mt19937 rng(20240611);
  auto uniform = [&](double lo, double hi) {
    return std::uniform_real_distribution<>(lo, hi)(rng);
  };
  // Whole numbers from 0 to n - 1.
  auto pick = [&](int32_t n) { return std::uniform_int_distribution<int32_t>(0, n - 1)(rng); };
  struct Shape {
    int32_t w, h;
  };
  const Shape shapes[] = {{1, 64}, {2, 350}, {64, 64}, {3, 5}, {1, 1}, {7, 2}};
  int32_t mismatched = 0;
  int32_t drew = 0;
  for (int32_t trial = 0; trial < 1500; ++trial) {
    // The argument has to match the number of shapes: a larger one would read past the array, a
    // smaller one would leave shapes out.
    const Shape shape = shapes[pick(6)];
    std::vector<Rgba> texels(size_t(shape.w * shape.h));
    const int32_t alphaKind = pick(3);  // opaque, mixed, or any alpha
    for (Rgba& t : texels) {
      const uint32_t a = alphaKind == 0   ? 255
                         : alphaKind == 1 ? (pick(2) ? 255 : 0)
                                          : uint32_t(pick(256));
      // The order in which the arguments are evaluated is unspecified, so texels may differ
      // between compilers. Both canvases draw the same image, so the comparison still holds.
      t = PackRgba(uint32_t(pick(256)), uint32_t(pick(256)), uint32_t(pick(256)), a);
    }
    auto image = MakeImage(shape.w, shape.h, texels);
    // About one trial in eight draws without filtering.
    image->filtered = pick(8) != 0;

    // Half of the positions fall on whole pixels or on centres, which random fractions would
    // hardly hit and where edge and rounding decisions are tightest. At 3 million a float moves in
    // steps of 0.25, so the far positions also try coarse coordinates.
    const auto position = [&](int32_t size) -> float {
      switch (pick(4)) {
        case 0:
          return float(pick(size + 40) - 20);  // whole pixel
        case 1:
          return float(uniform(-30.0, size + 30.0));  // fractional
        case 2:
          return float(pick(size) + 0.5);  // on a centre
        default:
          return float(uniform(-3.0e6, 3.0e6));  // far away
      }
    };
    // Mixes the plain scales 1 and 2 with shrinking, strong and extreme ones. Scales up to 1e30
    // put the far edge well outside the range of int32_t, so clipping has to cope before a pixel
    // index is formed; negative ones mirror the image.
    const auto scale = [&]() -> float {
      switch (pick(8)) {
        case 0:
          return 1.0f;
        case 1:
          return 2.0f;
        case 2:
          return float(uniform(0.01, 8.0));
        case 3:
          return float(uniform(8.0, 5000.0));
        case 4:
          return float(uniform(1.0e6, 1.0e30));
        case 5:
          return float(-uniform(0.1, 6.0));
        case 6:
          return pick(2) ? kInf : 0.0f;
        default:
          return float(uniform(0.5, 1.5));
      }
    };
    const float x = position(Canvas::kWidth);
    const float y = position(Canvas::kHeight);
    const float sx = scale();
    const float sy = scale();
    // A red of 255 makes all three 255, so about a fifth of the trials are white and can take the
    // untinted path. Otherwise green and blue mostly copy red, a grey tint, and now and then one
    // of them is 255 and the tint is uneven.
    const int32_t r = pick(5) == 0 ? 255 : pick(256);
    const int32_t g = pick(5) == 0 ? 255 : r;
    const int32_t b = pick(5) == 0 ? 255 : r;

    auto fast = FreshCanvas();
    auto reference = FreshCanvas();
    // Both canvases need the same scale and colour, as the reference reads them from the canvas
    // too.
    for (Canvas* canvas : {fast.get(), reference.get()}) {
      canvas->SetScale(sx, sy);
      canvas->SetColor(r, g, b);
    }
    fast->DrawImage(image.get(), x, y);
    DrawImageReference(*reference, image.get(), x, y);
    // Compares the whole buffer, so a stray write outside the rectangle counts as a mismatch.
    const bool same = std::equal(fast->Pixels(), fast->Pixels() + Canvas::kWidth * Canvas::kHeight,
                                 reference->Pixels());
    // Adds one for a trial that changed at least one pixel. Agreement on an untouched buffer would
    // prove little.
    drew += !std::all_of(fast->Pixels(), fast->Pixels() + Canvas::kWidth * Canvas::kHeight,
                         [](Rgba p) { return p == kBackground; });
    // Mismatches are all counted, but only the first five are described, to keep the output
    // readable.
    if (!same && ++mismatched <= 5)
      ADD_FAILURE() << "trial " << trial << ": " << shape.w << "x" << shape.h << " at (" << x
                    << ", " << y << ") scale (" << sx << ", " << sy << ") colour " << r << " " << g
                    << " " << b << " filtered " << image->filtered;
  }
  EXPECT_EQ(mismatched, 0);
  EXPECT_GT(drew, 600);  // most trials must put pixels on screen to show anything
}

// Unscaled and white at a whole pixel, an image is copied: texels that pass the alpha test
// become opaque, the others leave the buffer alone, whichever of a pair passes.
TEST(CanvasDraw, UnscaledCopyKeepsOnlyTexelsThatPassTheAlphaTest) {
  // Rows of two cover the four outcomes for a pair: both texels pass, the right one alone, the
  // left one alone, and neither. Alphas 128 and 127 stand on either side of the threshold.
  const std::vector<Rgba> texels{PackRgba(10, 20, 30),         PackRgba(40, 50, 60, 200),
                                 PackRgba(1, 2, 4, 0),         PackRgba(70, 80, 90),
                                 PackRgba(11, 12, 13, 128),    PackRgba(14, 15, 16, 127),
                                 PackRgba(17, 18, 19, 127),    PackRgba(20, 21, 22, 0)};
  auto image = MakeImage(2, 4, texels);
  struct Case {
    const char* name;
    int32_t x, y;
  };
  // At (318, 237) both columns fit but the fourth row would be row 240, below the screen. At x =
  // -1 just the second column shows.
  const Case cases[] = {{"both columns", 10, 20},
                        {"left column off-screen", -1, 20},
                        {"cut at the bottom", 318, 237}};
  for (const Method& m : kMethods) {
    for (const Case& c : cases) {
      auto canvas = FreshCanvas();
      m.draw(*canvas, image.get(), float(c.x), float(c.y), 0);
      for (int32_t row = 0; row < 4; ++row) {
        for (int32_t col = 0; col < 2; ++col) {
          const int32_t px = c.x + col;
          const int32_t py = c.y + row;
          // Skips texels past the left and bottom edges, the two that the cases cross. A case over
          // the top or right edge needs its own condition here.
          if (px < 0 || py >= Canvas::kHeight) continue;
          const Rgba t = texels[size_t(row * 2 + col)];
          // The colour is kept and alpha forced to 255: (40, 50, 60) with alpha 200 lands as
          // opaque (40, 50, 60).
          const Rgba expected = AlphaOf(t) >= 128 ? (t | 0xFF000000u) : kBackground;
          EXPECT_EQ(canvas->Pixel(px, py), expected)
              << m.name << ": " << c.name << ", texel " << col << ", " << row;
        }
      }
    }
  }
}

// One-texel-wide images, the view's wall columns, against the pixel-by-pixel rule at the
// placements where drawing them row run by row run has edges: rows clamped to an end texel,
// runs cut by the screen's edges, runs of many rows and of none, odd and even row counts,
// texels that are transparent or half so, and columns too tall for a per-draw table.
TEST(CanvasDraw, ColumnImagesMatchTheReferenceRule) {
  // One generator feeds all the textures in turn, so adding or reordering entries changes the
  // texels of those after them.
  std::mt19937 rng(77);
  auto byte = [&] { return uint32_t(std::uniform_int_distribution<int32_t>(0, 255)(rng)); };
  struct Texture {
    const char* name;
    int32_t height;
    int32_t alphaKind;  // 0 opaque, 1 opaque or transparent, 2 any alpha
    bool repeats;       // runs of equal texels
    bool filtered;
  };
  const Texture textures[] = {{"opaque", 64, 0, false, true},
                              {"opaque with equal neighbours", 64, 0, true, true},
                              {"holes", 64, 1, false, true},
                              {"any alpha", 64, 2, false, true},
                              {"tall", 300, 0, false, true},
                              {"two texels", 2, 1, false, true},
                              {"unfiltered", 64, 1, false, false}};
  struct Placement {
    float x, y, sx, sy;
  };
  // The thinnest placement spans 64 * 0.004 = 0.256 rows for a 64-texel column, from 100.7 to
  // 100.956. It misses centre 100.5, so both canvases must stay untouched.
  const Placement placements[] = {
      {10, 20.3f, 2, 3.1f},        // whole column on screen, clamped rows at both ends
      {10, 20.0f, 2, 9.0f},        // long runs
      {10, 17.5f, 2, 2.0f},        // rows on texel centres
      {10, 100.7f, 2, 0.02f},      // one row or two
      {10, 100.7f, 2, 0.004f},     // thinner than a row
      {10, 100.2f, 2, 0.35f},      // several texels per row
      {10, -40.7f, 2, 5.0f},       // cut by the top edge
      {10, 200.1f, 2, 7.3f},       // cut by the bottom edge
      {10, -9000.3f, 2, 400.0f},   // runs off both edges
      {10, -40.2f, 2, 320.0f},     // one pair over the whole screen
      {10, 30.25f, 2, 0.5f},       // odd number of rows
      {317.5f, 50.6f, 3, 1.7f},    // one column wide, at the right edge
      {40.3f, 60.1f, 7.2f, 2.6f},  // wider than two
      {10, 230.0f, -2.0f, -3.3f},  // mirrored
  };
  struct Colour {
    int32_t r, g, b;
  };
  // White, an even grey and an uneven tint, so that no tint, a shared factor and separate factors
  // per channel are all compared.
  const Colour colours[] = {{255, 255, 255}, {137, 137, 137}, {255, 10, 77}};
  int32_t drew = 0;
  int32_t draws = 0;
  for (const Texture& t : textures) {
    std::vector<Rgba> texels(size_t(t.height));
    for (size_t i = 0; i < texels.size(); ++i) {
      // Copies the texel before it unless the index is a multiple of 4, giving runs of four equal
      // texels. Index 0 is such a multiple, so i - 1 stays in range.
      if (t.repeats && i % 4 != 0) {
        texels[i] = texels[i - 1];
        continue;
      }
      const uint32_t a = t.alphaKind == 0 ? 255 : t.alphaKind == 1 ? (byte() < 128 ? 0 : 255) : byte();
      texels[i] = PackRgba(byte(), byte(), byte(), a);
    }
    auto image = MakeImage(1, t.height, texels);
    image->filtered = t.filtered;
    for (const Placement& p : placements) {
      for (const Colour& c : colours) {
        // New canvases for each draw, so pixels left by an earlier one cannot hide a missing
        // write.
        auto fast = FreshCanvas();
        auto reference = FreshCanvas();
        for (Canvas* canvas : {fast.get(), reference.get()}) {
          canvas->SetScale(p.sx, p.sy);
          canvas->SetColor(c.r, c.g, c.b);
        }
        fast->DrawImage(image.get(), p.x, p.y);
        DrawImageReference(*reference, image.get(), p.x, p.y);
        const Rgba* begin = fast->Pixels();
        const Rgba* end = begin + Canvas::kWidth * Canvas::kHeight;
        EXPECT_TRUE(std::equal(begin, end, reference->Pixels()))
            << t.name << " at (" << p.x << ", " << p.y << ") scale (" << p.sx << ", " << p.sy
            << ") colour " << c.r << " " << c.g << " " << c.b;
        ++draws;
        // Counts draws that left a mark. Some leave none, such as the thinnest placement or a
        // column whose covered texels are transparent.
        drew += !std::all_of(begin, end, [](Rgba q) { return q == kBackground; });
      }
    }
  }
  // 7 textures, 14 placements and 3 colours make 294 draws, and 294 * 3 / 4 is 220 in whole
  // numbers, so at least 221 must show something.
  EXPECT_GT(drew, draws * 3 / 4);  // the comparisons must be about drawn pixels
}

// Texels 200 opaque and 0 transparent down a column, doubled from y = 0.5: row 0 is clamped
// to the first texel, row 1 lies on its centre, row 2 half way, where alpha is exactly 127.5
// and so kept, row 3 on the transparent texel.
TEST(CanvasDraw, ColumnAlphaTestKeepsExactlyOneHalf) {
  auto image = MakeImage(1, 2, {PackRgba(200, 200, 200), PackRgba(0, 0, 0, 0)});
  // The last two rows are background for different reasons. Row 3 has s = 1 and fails the alpha
  // test; row 4 has its centre at 4.5, exactly on the bottom edge 0.5 + 2 * 2, and is not covered.
  // Row 2 mixes 200 and 0 to 100.
  const Rgba expected[] = {PackRgba(200, 200, 200), PackRgba(200, 200, 200),
                           PackRgba(100, 100, 100), kBackground, kBackground};
  for (const Method& m : kMethods) {
    auto canvas = FreshCanvas();
    canvas->SetScale(2, 2);
    m.draw(*canvas, image.get(), 4, 0.5f, 0);
    for (int32_t py = 0; py < 5; ++py) {
      EXPECT_EQ(canvas->Pixel(4, py), expected[py]) << m.name << ": row " << py;
      EXPECT_EQ(canvas->Pixel(5, py), expected[py]) << m.name << ": row " << py;
    }
    // Scale 2 makes the column span x = 4 to 6, so pixel 6 is the first one outside. Row 2 is
    // tested because its neighbours to the left are drawn.
    EXPECT_EQ(canvas->Pixel(6, 2), kBackground) << m.name;
  }
}

// Pixels with a single channel at 1 sit next to pure black, so a mask that tested for nearly
// black, or for one channel alone, would fail.
TEST(CanvasGrab, CopiesTheRectangleAndMasksExactBlack) {
  auto canvas = FreshCanvas();
  canvas->Pixels()[0] = PackRgba(0, 0, 0);
  canvas->Pixels()[1] = PackRgba(1, 0, 0);
  canvas->Pixels()[2] = PackRgba(0, 0, 1);
  canvas->Pixels()[Canvas::kWidth] = PackRgba(0, 1, 0);
  canvas->Pixels()[Canvas::kWidth + 1] = PackRgba(255, 255, 255);
  canvas->Pixels()[Canvas::kWidth + 2] = PackRgba(0, 0, 0);
  // Scale and colour have no say in a grab.
  canvas->SetScale(3, 0.5f);
  // With a tint or scale applied, the expected colours below would come out changed.
  canvas->SetColor(10, 20, 30);
  // Two frames, so that the grab into frame 1 can be shown to leave frame 0 transparent.
  auto image = CreateImage(3, 2, 2);
  canvas->Grab(*image, 1, 0, 0);
  const std::vector<Rgba> expected{PackRgba(0, 0, 0, 0),    PackRgba(1, 0, 0),
                                   PackRgba(0, 0, 1),       PackRgba(0, 1, 0),
                                   PackRgba(255, 255, 255), PackRgba(0, 0, 0, 0)};
  EXPECT_EQ(image->frames[1], expected);
  EXPECT_EQ(image->frames[0], std::vector<Rgba>(6, PackRgba(0, 0, 0, 0)));  // other frame untouched
}

TEST(CanvasGrab, OutsideTheBufferReadsAsMaskedBlack) {
  struct Case {
    const char* name;
    int32_t x, y;
    int32_t inside;  // grabbed pixels that lie in the buffer
  };
  // A 2 x 2 grab at x = -1 has one column outside and two pixels inside. At INT32_MAX the second
  // column's x no longer fits an int32_t, so the bounds test must not depend on a plain sum of
  // position and offset.
  const Case cases[] = {{"left", -1, 0, 2},
                        {"bottom-right", 319, 239, 1},
                        {"far away", 1 << 30, 0, 0},
                        {"at the integer limits", INT32_MAX, INT32_MIN, 0},
                        {"inside", 10, 10, 4}};
  for (const Case& c : cases) {
    auto canvas = FreshCanvas();
    auto image = CreateImage(2, 2, 1);
    canvas->Grab(*image, 0, c.x, c.y);
    int32_t opaque = 0;
    for (Rgba p : image->frames[0]) {
      // The background is not black, so the mask leaves it opaque and an inside pixel can be told
      // from a masked one.
      if (p == kBackground)
        ++opaque;
      else
        EXPECT_EQ(p, PackRgba(0, 0, 0, 0)) << c.name;
    }
    EXPECT_EQ(opaque, c.inside) << c.name;
  }
}

// Unscaled, untinted and at a whole pixel, a draw copies the texels exactly, so drawing and
// grabbing at the same spot must give them back. The texture atlas is built on this.
TEST(CanvasGrab, DrawThenGrabReturnsTheImage) {
  auto canvas = FreshCanvas();
  std::vector<Rgba> texels;
  // Red is at least 1, so no texel is black and the mask clears none of them. Channels stay within
  // a byte: at i = 11 the texel is (221, 222, 11).
  for (uint32_t i = 0; i < 12; ++i) texels.push_back(PackRgba(20 * i + 1, 255 - 3 * i, i));
  auto image = MakeImage(4, 3, texels);
  canvas->DrawImage(image.get(), 100, 50);
  auto copy = CreateImage(4, 3, 1);
  canvas->Grab(*copy, 0, 100, 50);
  EXPECT_EQ(copy->frames[0], texels);
}

// A frame index out of range, or a frame whose pixel count does not match the image's size, must
// be left as it is.
TEST(CanvasGrab, UnusableFramesAreIgnored) {
  auto canvas = FreshCanvas();
  auto image = CreateImage(2, 2, 1);
  for (int32_t frame : {-1, 1, 1000}) canvas->Grab(*image, frame, 0, 0);
  // Shortened to one pixel where 2 x 2 needs four. A grab that went ahead would store the
  // background colour; the pixel must still be transparent and the frame must not grow.
  image->frames[0].resize(1);
  canvas->Grab(*image, 0, 0, 0);
  EXPECT_EQ(image->frames[0], std::vector<Rgba>(1, PackRgba(0, 0, 0, 0)));
}

// The alpha that comes in has no say: black ends with alpha 0 even from 255 or 7, and other
// colours end with 255 even from 0.
TEST(Image, MaskRuleMakesOnlyExactBlackTransparent) {
  struct Case {
    Rgba in, out;
  };
  const Case cases[] = {{PackRgba(0, 0, 0), PackRgba(0, 0, 0, 0)},
                        {PackRgba(0, 0, 0, 7), PackRgba(0, 0, 0, 0)},
                        {PackRgba(1, 0, 0, 0), PackRgba(1, 0, 0)},
                        {PackRgba(0, 1, 0, 40), PackRgba(0, 1, 0)},
                        {PackRgba(0, 0, 1), PackRgba(0, 0, 1)},
                        {PackRgba(196, 199, 198, 255), PackRgba(196, 199, 198)}};
  for (const Case& c : cases) {
    std::vector<Rgba> pixels{c.in};
    ApplyMask(pixels);
    EXPECT_EQ(pixels[0], c.out) << std::hex << c.in;
  }
}

// The defaults matter to the drawing tests, which expect linear filtering without asking for it.
// Sizes that cannot be used must give a null pointer, not an empty image.
TEST(Image, CreateGivesTransparentFramesWithTheDefaultFlags) {
  auto image = CreateImage(1, 64, 3);
  // Fatal, because the lines after it dereference the pointer.
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 1);
  EXPECT_EQ(image->height, 64);
  ASSERT_EQ(image->frames.size(), 3u);
  for (const auto& frame : image->frames)
    EXPECT_EQ(frame, std::vector<Rgba>(64, PackRgba(0, 0, 0, 0)));
  EXPECT_TRUE(image->masked);
  EXPECT_TRUE(image->filtered);

  struct Bad {
    int32_t w, h, frames;
  };
  // Besides zero and negative sizes this tries products that overflow: 100000 * 100000 is 10^10,
  // beyond int32_t, and INT32_MAX cubed is beyond 64 bits too, so a check on the finished product
  // would come too late. 4096 * 4096 * 2 is 33554432 pixels, which fits an int32_t and is refused
  // as too large.
  for (const Bad b : {Bad{0, 4, 1}, Bad{4, -1, 1}, Bad{4, 4, 0}, Bad{100000, 100000, 1},
                      Bad{4096, 4096, 2}, Bad{INT32_MAX, INT32_MAX, INT32_MAX}})
    EXPECT_FALSE(CreateImage(b.w, b.h, b.frames)) << b.w << "x" << b.h << " x" << b.frames;
}

}  // namespace
