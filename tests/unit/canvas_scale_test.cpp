// The canvas placed and copied into a window-sized picture by a whole-number scale.
#include "canvas/canvas_scale.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct PlaceCase {
  int32_t width, height;
  Placement want;
};

// Expected values worked out by hand from the renderer's rule: the scale from the side whose
// aspect is narrower, integer division, at least 1; the offset (size - 320 * s) / 2 truncated.
TEST(CanvasScale, PlacesAsTheRendererDoes) {
  const PlaceCase cases[] = {
      {320, 240, {1, 0, 0}},      {960, 720, {3, 0, 0}},       {1920, 1080, {4, 320, 60}},
      {3840, 2160, {9, 480, 0}},  {1024, 768, {3, 32, 24}},    {639, 479, {1, 159, 119}},
      {300, 200, {1, -10, -20}},  {641, 481, {2, 0, 0}},       {2560, 1080, {4, 640, 60}},
      {320, 2000, {1, 0, 880}},   {4000, 240, {1, 1840, 0}},
  };
  for (const auto& c : cases) {
    const Placement got = PlaceCanvas(c.width, c.height);
    EXPECT_EQ(got.scale, c.want.scale) << c.width << "x" << c.height;
    EXPECT_EQ(got.x, c.want.x) << c.width << "x" << c.height;
    EXPECT_EQ(got.y, c.want.y) << c.width << "x" << c.height;
  }
}

// Truncation toward zero: a pointer in the bar left of the picture still reads 0, as it does
// through the renderer, and every canvas position maps back to itself.
TEST(CanvasScale, MapsPositionsBothWays) {
  EXPECT_EQ(PictureToCanvas(319, 320, 4), 0);
  EXPECT_EQ(PictureToCanvas(317, 320, 4), 0);
  EXPECT_EQ(PictureToCanvas(315, 320, 4), -1);
  EXPECT_EQ(PictureToCanvas(323, 320, 4), 0);
  EXPECT_EQ(PictureToCanvas(324, 320, 4), 1);
  EXPECT_EQ(PictureToCanvas(1919, 320, 4), 399);
  for (const int32_t scale : {1, 2, 3, 9}) {
    for (int32_t p = -5; p < 330; ++p) EXPECT_EQ(PictureToCanvas(CanvasToPicture(p, 17, scale), 17, scale), p);
  }
}

// Each picture pixel from the canvas pixel under it, or left alone outside the canvas's rectangle.
std::vector<uint32_t> Reference(const Canvas& canvas, const Placement& place, const PixelLayout& layout, int32_t width,
                                int32_t height, uint32_t untouched) {
  std::vector<uint32_t> out(static_cast<size_t>(width * height), untouched);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const int32_t dx = x - place.x;
      const int32_t dy = y - place.y;
      if (dx < 0 || dy < 0 || dx >= Canvas::kWidth * place.scale || dy >= Canvas::kHeight * place.scale) continue;
      const Rgba p = canvas.Pixel(dx / place.scale, dy / place.scale);
      out[static_cast<size_t>(y * width + x)] = (RedOf(p) << layout.redShift) | (GreenOf(p) << layout.greenShift) |
                                                (BlueOf(p) << layout.blueShift) | layout.fill;
    }
  }
  return out;
}

TEST(CanvasScale, CopiesEveryPixelOfTheRectangleAndNothingElse) {
  Canvas canvas;
  // Every pixel different, every channel in use, alpha too (it must not leak into the picture).
  for (int32_t y = 0; y < Canvas::kHeight; ++y) {
    for (int32_t x = 0; x < Canvas::kWidth; ++x) {
      canvas.Pixels()[y * Canvas::kWidth + x] = PackRgba(x & 0xFF, y, (x * 7 + y * 13) & 0xFF, (x + y) & 0xFF);
    }
  }
  const PixelLayout argb{16, 8, 0, 0xFF000000u};
  const PixelLayout abgr{0, 8, 16, 0};
  struct CopyCase {
    int32_t width, height;
    PixelLayout layout;
  };
  const CopyCase cases[] = {
      {320, 240, kXrgb8888}, {960, 720, kXrgb8888}, {1024, 768, kXrgb8888}, {1921, 1083, kXrgb8888},
      {300, 200, kXrgb8888}, {643, 250, argb},      {1024, 768, abgr},      {301, 900, abgr},
  };
  constexpr uint32_t kUntouched = 0xDEADBEEF;
  for (const auto& c : cases) {
    const Placement place = PlaceCanvas(c.width, c.height);
    const int32_t pitch = c.width * 4 + 12;  // rows padded, as surfaces may be
    std::vector<uint32_t> picture(static_cast<size_t>(pitch / 4 * c.height), kUntouched);
    CopyScaled(canvas, place, c.layout, picture.data(), pitch, c.width, c.height);
    const auto want = Reference(canvas, place, c.layout, c.width, c.height, kUntouched);
    int32_t wrong = 0;
    for (int32_t y = 0; y < c.height; ++y) {
      for (int32_t x = 0; x < pitch / 4; ++x) {
        const uint32_t got = picture[static_cast<size_t>(y * (pitch / 4) + x)];
        const uint32_t expected = x < c.width ? want[static_cast<size_t>(y * c.width + x)] : kUntouched;
        if (got != expected && wrong++ < 3) {
          ADD_FAILURE() << c.width << "x" << c.height << " at (" << x << ", " << y << "): " << std::hex << got
                        << " want " << expected;
        }
      }
    }
    EXPECT_EQ(wrong, 0) << c.width << "x" << c.height;
  }
}

}  // namespace
