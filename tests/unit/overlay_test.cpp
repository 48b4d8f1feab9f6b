#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>
#include <utility>

#include "render/overlay.h"
#include "support/screen_text.h"

namespace {

// Expected lines written with a separate "%#.9g" implementation, from the value
// the 32-bit yaw really holds.
TEST(Overlay, StatusText) {
  struct Case {
    int32_t fps;
    float yaw;
    const char* text;
  };
  const Case cases[] = {
      {62, 0.0f, "FPS: 62 | PYAW: 0.00000000"},
      {0, -160.0f, "FPS: 0 | PYAW: -160.000000"},
      {7, 12.5f, "FPS: 7 | PYAW: 12.5000000"},
      {-1, -0.5f, "FPS: -1 | PYAW: -0.500000000"},
      {62, 123456789.0f, "FPS: 62 | PYAW: 123456792."},  // nine digits keep the point
      {62, 1e9f, "FPS: 62 | PYAW: 1.00000000e+09"},      // 1e9 and above: exponent form
      {62, 1e-4f, "FPS: 62 | PYAW: 9.99999975e-05"},     // the float lies just below 1e-4
      {62, 3e-5f, "FPS: 62 | PYAW: 2.99999992e-05"},
      {std::numeric_limits<int32_t>::min(), -std::numeric_limits<float>::max(),
       "FPS: -2147483648 | PYAW: -3.40282347e+38"},  // the longest line there is
  };
  for (const Case& c : cases) {
    char line[kStatusTextSize];
    EXPECT_EQ(StatusText(c.fps, c.yaw, line, sizeof line), std::string(c.text).size()) << c.text;
    EXPECT_STREQ(line, c.text);
  }
}

TEST(Overlay, StatusTextIsCutToItsBuffer) {
  char line[10];
  EXPECT_EQ(StatusText(62, 0.0f, line, sizeof line), 26u);  // the whole line's length
  EXPECT_STREQ(line, "FPS: 62 |");
}

// The line at (0, 0) and the dot around the pointer, both white; nothing else.
TEST(Overlay, LineAndDotOnTheScreen) {
  struct Case {
    int32_t fps;
    float yaw;
    int32_t pointerX, pointerY;
    const char* line;
    std::set<std::pair<int32_t, int32_t>> dot;
  };
  const Case cases[] = {
      {0, 0.0f, 160, 120, "FPS: 0 | PYAW: 0.00000000", {{159, 119}, {160, 119}, {159, 120}, {160, 120}}},
      {62, -160.0f, 319, 239, "FPS: 62 | PYAW: -160.000000", {{318, 238}, {319, 238}, {318, 239}, {319, 239}}},
      {62, 12.5f, 320, 240, "FPS: 62 | PYAW: 12.5000000", {{319, 239}}},
      // Forty characters fill the width exactly.
      {std::numeric_limits<int32_t>::min(), -std::numeric_limits<float>::max(), 100, 200,
       "FPS: -2147483648 | PYAW: -3.40282347e+38", {{99, 199}, {100, 199}, {99, 200}, {100, 200}}},
  };
  for (const Case& c : cases) {
    Canvas canvas;
    DrawOverlay(c.fps, c.yaw, {c.pointerX, c.pointerY}, canvas);
    EXPECT_EQ(ReadLine(canvas, 0), c.line);
    std::set<std::pair<int32_t, int32_t>> below;
    for (int32_t y = kGlyphHeight; y < Canvas::kHeight; ++y) {
      for (int32_t x = 0; x < Canvas::kWidth; ++x) {
        const Rgba p = canvas.Pixel(x, y);
        if (p == PackRgba(0, 0, 0)) continue;
        below.insert({x, y});
        EXPECT_EQ(p, PackRgba(255, 255, 255));
      }
    }
    EXPECT_EQ(below, c.dot) << c.line;
    EXPECT_EQ(canvas.ScaleX(), 1.0f);
    EXPECT_EQ(canvas.Color(), PackRgba(255, 255, 255));
  }
}

}  // namespace
