/*
 * Draws text and ellipses on a canvas and reads the pixels back to check exactly where ink lands.
 * The drawing tests start from Prepared, which gives a known background and ink, so an untouched
 * pixel can be told from a drawn one. Row then shows a short stretch as text for comparison, while
 * InkCount or a full scan catches stray pixels elsewhere. The font tests read GlyphRow directly,
 * and one text test uses those same bits as its reference.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "canvas/canvas.h"
#include "canvas/font.h"

namespace {

constexpr Rgba kBackground = PackRgba(1, 2, 3);
// Must stay equal to the colour Prepared sets, since the helpers recognise ink by exact
// comparison.
constexpr Rgba kInk = PackRgba(10, 20, 30);

// A canvas filled with a colour no draw here uses, ink colour set.
Canvas Prepared(float sx = 1.0f, float sy = 1.0f) {
  Canvas canvas;
  // Written straight into the pixel array, row after row, so the background depends on neither the
  // scale nor the drawing colour.
  std::fill(canvas.Pixels(), canvas.Pixels() + Canvas::kWidth * Canvas::kHeight, kBackground);
  canvas.SetScale(sx, sy);
  canvas.SetColor(10, 20, 30);
  return canvas;
}

// Pixels x0 .. x1 - 1 of row y: '#' ink, '.' untouched.
std::string Row(const Canvas& canvas, int32_t y, int32_t x0, int32_t x1) {
  std::string row;
  for (int32_t x = x0; x < x1; ++x) {
    const Rgba p = canvas.Pixel(x, y);
    // A '?' stands for a colour that is neither, such as a blended edge, and makes the comparison
    // with an expected string fail.
    row += p == kInk ? '#' : p == kBackground ? '.' : '?';
  }
  return row;
}

int32_t InkCount(const Canvas& canvas) {
  int32_t count = 0;
  // The comparison adds 0 or 1. Only exact ink is counted, so a pixel of some third colour goes
  // unnoticed here.
  for (int32_t i = 0; i < Canvas::kWidth * Canvas::kHeight; ++i) count += canvas.Pixels()[i] == kInk;
  return count;
}

TEST(Font, EveryGlyphIsDistinctAndOnlySpaceIsBlank) {
  std::set<std::vector<uint8_t>> seen;
  for (int32_t code = kFirstGlyph; code <= kLastGlyph; ++code) {
    std::vector<uint8_t> rows;
    bool ink = false;
    for (int32_t row = 0; row < kGlyphHeight; ++row) {
      rows.push_back(GlyphRow(code, row));
      ink = ink || rows.back() != 0;
    }
    EXPECT_EQ(ink, code != ' ') << "code " << code;
    // The glyph's rows together form the key; insert reports false in second when an earlier code
    // already had the same rows.
    EXPECT_TRUE(seen.insert(rows).second) << "code " << code << " repeats an earlier glyph";
  }
}

TEST(Font, CodesAndRowsOutsideTheFontAreBlank) {
  // Codes 31 and 128 lie just outside the font, as rows -1 and 16 do for a glyph. The code -96 is
  // what byte 0xA0 becomes where char is signed.
  for (const auto& [code, row] : {std::pair{31, 7}, {128, 7}, {0, 7}, {-96, 7}, {'H', -1}, {'H', 16}}) {
    EXPECT_EQ(GlyphRow(code, row), 0) << code << " row " << row;
  }
  EXPECT_EQ(GlyphRow('H', 7), 0b11111110);  // the bar of the H
}

// Rows expected after one draw, read from the glyph art: H's rows 3 and 7 are
// "##...##." and "#######.", I's row 3 is "..####..", DEL's row 11 "#######.".
TEST(Text, GlyphPlacementScaleAndPen) {
  // The length of pixels decides how many pixels are compared, starting at x0 on row y.
  struct Expect {
    int32_t y, x0;
    const char* pixels;
  };
  struct Case {
    const char* name;
    float sx, sy, x, y;
    std::string text;
    std::vector<Expect> rows;
  };
  const Case cases[] = {
      {"unscaled at the origin", 1, 1, 0, 0, "H",
       {{2, 0, "........"}, {3, 0, "##...##."}, {7, 0, "#######."}, {13, 0, "........"}}},
      {"the pen advances 8 pixels", 1, 1, 0, 0, "HI", {{3, 0, "##...##...####.."}}},
      {"codes outside 32..127 are skipped without advancing", 1, 1, 0, 0,
       std::string("H\x01\x1f\x80\xff", 5) + std::string(1, '\0') + "I", {{3, 0, "##...##...####.."}}},
      {"127 has a glyph and advances", 1, 1, 0, 0, "\x7fI", {{11, 0, "#######....##..."}}},
      {"placed at a whole pixel", 1, 1, 100, 50, "H", {{53, 99, ".##...##.."}, {57, 100, "#######."}}},
      {"half a pixel right still starts at the same pixel", 1, 1, 0.5f, 0, "H", {{3, 0, "##...##.."}}},
      {"just past half a pixel moves one right", 1, 1, 0.51f, 0, "H", {{3, 0, ".##...##."}}},
      {"just past half a pixel down moves one down", 1, 1, 0, 0.51f, "H",
       {{3, 0, "........"}, {4, 0, "##...##."}, {8, 0, "#######."}}},
      {"scale 2 x 3 enlarges each glyph pixel and the advance", 2, 3, 0, 0, "HI",
       {{8, 0, "................"}, {9, 0, "####......####......########...."},
        {11, 0, "####......####.."}, {21, 0, "##############.."}, {24, 0, "####......####.."}}},
      // Glyph column k covers [1.5k, 1.5k + 1.5): pixel centres give 1, 2, 1, 2... pixels.
      {"scale 1.5 by pixel centres", 1.5f, 1, 0, 0, "HH", {{3, 0, "###....###..###....###.."}}},
      {"left of the screen is clipped", 1, 1, -4, 0, "H", {{3, 0, ".##....."}, {7, 0, "###....."}}},
  };
  for (const Case& c : cases) {
    Canvas canvas = Prepared(c.sx, c.sy);
    canvas.DrawText(c.x, c.y, c.text);
    for (const Expect& e : c.rows) {
      EXPECT_EQ(Row(canvas, e.y, e.x0, e.x0 + static_cast<int32_t>(std::string(e.pixels).size())), e.pixels)
          << c.name << ", row " << e.y;
    }
    EXPECT_EQ(canvas.ScaleX(), c.sx) << c.name;  // drawing text leaves the state alone
    EXPECT_EQ(canvas.Color(), kInk) << c.name;
  }
}

TEST(Text, OnlyInkPixelsOfTheGlyphsAreWritten) {
  Canvas canvas = Prepared();
  canvas.DrawText(0, 0, "H");
  // H: 8 + 6 rows of four, plus a bar of seven.
  EXPECT_EQ(InkCount(canvas), 9 * 4 + 7);
  for (int32_t y = 0; y < Canvas::kHeight; ++y) {
    for (int32_t x = 0; x < Canvas::kWidth; ++x) {
      // The bounds come first so that the shift stays below 8 and the glyph is read only on its
      // own rows. The top bit is the leftmost pixel: x = 0 tests 0x80, x = 7 tests 0x01.
      const bool inGlyph = x < 8 && y < 16 && (GlyphRow('H', y) & (0x80 >> x)) != 0;
      ASSERT_EQ(canvas.Pixel(x, y), inGlyph ? kInk : kBackground) << x << "," << y;
    }
  }
}

// Nothing may land outside the screen or wrap onto the next row.
TEST(Text, TextOffTheScreenDrawsNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    float sx, sy, x, y;
    std::string text;
  };
  // Forty cells of 8 pixels end at 320, the first column past the edge, and fourteen cells of 24
  // end at 336. At y = -16 the glyph's last row is -1. Neither 1e30 nor NaN has a valid int32_t
  // value, so those rows have no pixel to convert to.
  const Case cases[] = {
      {"past the right edge after 40 cells", 1, 1, 0, 100, std::string(40, ' ') + "HHHH"},
      {"past the right edge, scaled", 3, 1, 0, 100, std::string(14, ' ') + "HHHH"},
      {"below the bottom edge", 1, 1, 10, 240, "HHHH"},
      {"above the top edge", 1, 1, 10, -16, "HHHH"},
      {"far away", 1, 1, 1e30f, -1e30f, "HHHH"},
      {"at no position", 1, 1, nan, nan, "HHHH"},
      {"at scale zero", 0, 0, 10, 10, "HHHH"},
      {"at scale not a number", nan, nan, 10, 10, "HHHH"},
  };
  for (const Case& c : cases) {
    Canvas canvas = Prepared(c.sx, c.sy);
    canvas.DrawText(c.x, c.y, c.text);
    EXPECT_EQ(InkCount(canvas), 0) << c.name;
  }
}

TEST(Text, ALineRunningPastTheRightEdgeIsCutThere) {
  Canvas canvas = Prepared();
  canvas.DrawText(0, 100, std::string(39, ' ') + "HHH");  // cells at 312, 320, 328
  EXPECT_EQ(Row(canvas, 103, 310, 320), "..##...##.");
  // Counted before the second draw, which adds ink of its own.
  EXPECT_EQ(InkCount(canvas), 9 * 4 + 7);  // one H, and nothing on the rows below
  canvas.DrawText(316, 140, "H");  // cut after its first four columns
  EXPECT_EQ(Row(canvas, 143, 312, 320), "....##..");
}

// Vertices at 0, 30, ... 330 degrees; pixels whose centres fall inside.
TEST(Ellipse, TwelveVertexPolygonByPixelCentres) {
  struct Case {
    const char* name;
    float sx, sy, x, y, w, h;
    std::vector<std::pair<int32_t, int32_t>> pixels;  // exactly these, x then y
  };
  // The scale enlarges the size but not the position: at scale 2, x = 10 with width 2 gives a
  // centre of 10 + 2 * 2 / 2 = 12. In the 8 x 4 ellipse, pixel 11 of row 10 stays blank because
  // its centre, 11.5, lies just left of the cut at 11.54.
  const Case cases[] = {
      {"the pointer dot at (160, 120)", 1, 1, 159, 119, 2, 2, {{159, 119}, {160, 119}, {159, 120}, {160, 120}}},
      {"the dot at the top-left corner", 1, 1, -1, -1, 2, 2, {{0, 0}}},
      {"the dot at the bottom-right corner", 1, 1, 319, 239, 2, 2, {{319, 239}}},
      {"the dot off the screen", 1, 1, 320, 240, 2, 2, {}},
      // Centre (14, 12), radii 4 and 2: rows 10 and 13 are cut at x 11.54 and 16.46,
      // rows 11 and 12 at x 10.27 and 17.73.
      {"an 8 x 4 ellipse",
       1,
       1,
       10,
       10,
       8,
       4,
       {{12, 10}, {13, 10}, {14, 10}, {15, 10}, {10, 11}, {11, 11}, {12, 11}, {13, 11}, {14, 11}, {15, 11}, {16, 11},
        {17, 11}, {10, 12}, {11, 12}, {12, 12}, {13, 12}, {14, 12}, {15, 12}, {16, 12}, {17, 12}, {12, 13}, {13, 13},
        {14, 13}, {15, 13}}},
      // Radius 2 around (12, 12): the corner pixels' centres lie 2.12 away, outside.
      {"scaled by the current scale",
       2,
       2,
       10,
       10,
       2,
       2,
       {{11, 10}, {12, 10}, {10, 11}, {11, 11}, {12, 11}, {13, 11}, {10, 12}, {11, 12}, {12, 12}, {13, 12}, {11, 13},
        {12, 13}}},
      {"no width", 1, 1, 10, 10, 0, 4, {}},
      {"not a number", 1, 1, std::numeric_limits<float>::quiet_NaN(), 10, 2, 2, {}},
  };
  for (const Case& c : cases) {
    Canvas canvas = Prepared(c.sx, c.sy);
    canvas.FillEllipse(c.x, c.y, c.w, c.h);
    std::set<std::pair<int32_t, int32_t>> drawn;
    for (int32_t y = 0; y < Canvas::kHeight; ++y) {
      for (int32_t x = 0; x < Canvas::kWidth; ++x) {
        const Rgba p = canvas.Pixel(x, y);
        // Whatever differs from the background counts as drawn, so a pixel in a wrong colour is
        // caught by its place as well as by the ink check.
        if (p == kBackground) continue;
        drawn.insert({x, y});
        EXPECT_EQ(p, kInk) << c.name;
      }
    }
    // As sets, both sides ignore order, so a case may list its pixels in any order. An empty list
    // demands an untouched canvas.
    const std::set<std::pair<int32_t, int32_t>> expect(c.pixels.begin(), c.pixels.end());
    EXPECT_EQ(drawn, expect) << c.name;
  }
}

}  // namespace
