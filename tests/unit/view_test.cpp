#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "level/level.h"
#include "platform/random.h"
#include "render/overlay.h"
#include "render/view.h"
#include "support/screen_text.h"

namespace {

// A grid whose cells hold tile(ix, iy).
Grid GridOf(const std::function<int32_t(int32_t, int32_t)>& tile) {
  Grid grid;
  for (int32_t ix = 0; ix < 20; ++ix) {
    for (int32_t iy = 0; iy < 20; ++iy) grid.cells[static_cast<size_t>(ix * 20 + iy)].tile = tile(ix, iy);
  }
  return grid;
}

Grid WallAtX(int32_t wallX, int32_t tile) {
  return GridOf([=](int32_t ix, int32_t) { return ix == wallX ? tile : 0; });
}

TViewer Viewer(float x, float y, float yaw, float horizon = 0.0f) {
  TViewer viewer;
  viewer.x = x;
  viewer.y = y;
  viewer.yaw = yaw;
  viewer.horizon = horizon;
  return viewer;
}

// Expected values come from a separate calculation with 32-bit rounding emulated
// step by step: the samples run 0, 0.02, ..., 0.99999964, 1.01999962, ..., 9.98003864.
// The strip at column 160 with yaw 32 looks straight along x (32 - 160 / 5 = 0)
// and its height angle is 32 - 2.5 + 80 * 0.015625 = 30.75; the strip at column 0
// with yaw 90 looks straight along y, with height angle 87.5.
TEST(Marcher, WhatAStripMeets) {
  struct Case {
    const char* name;
    TViewer viewer;
    Grid grid;
    float column;
    double heightAngle;
    StripHit expect;
  };
  const Case cases[] = {
      // The first sample at or beyond the wall, 0.02 past it at most; about 196 pixels
      // tall with its top 98 above the horizon; the face at x = 5 runs along y, and
      // x's fraction (0.02) fails the face test: the column is trunc(0.5 * 63).
      {"a wall 1.0 straight ahead", Viewer(4.0f, 10.5f, 32), WallAtX(5, 1), 160, 30.75,
       {true, true, 1.01999962f, 5.0199995f, 10.5f, 1, 229, 31, 3.06445599f, -98.0392532f}},
      // Sample 25 of the 32-bit accumulator with the step added in double precision
      // (0.500000060 if the step were a 32-bit 0.02); x = 5 exactly is not a face along x.
      {"a wall 0.5 straight ahead", Viewer(4.5f, 10.5f, 32), WallAtX(5, 1), 160, 30.75,
       {true, true, 0.500000119f, 5.0f, 10.5f, 1, 242, 31, 6.2514863f, -199.999954f}},
      // rayX is exactly 7: the upper bound of the face test fails, y gives trunc(0.019999 * 63).
      {"an integral rayX takes its column from y", Viewer(7.0f, 3.5f, 90),
       GridOf([](int32_t ix, int32_t iy) { return ix == 7 && iy == 5 ? 2 : 0; }), 0, 87.5,
       {true, true, 1.51999915f, 7.0f, 5.01999903f, 2, 217, 1, 2.05788088f, -65.7895126f}},
      {"a face along x takes its column from x", Viewer(7.3f, 3.5f, 90),
       GridOf([](int32_t ix, int32_t iy) { return ix == 7 && iy == 5 ? 2 : 0; }), 0, 87.5,
       {true, true, 1.51999915f, 7.30000019f, 5.01999903f, 2, 217, 18, 2.05788088f, -65.7895126f}},
      {"a wall 10.0 away is beyond the last sample", Viewer(1.0f, 10.5f, 32), WallAtX(11, 3), 160, 30.75,
       {false, false, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"a wall 9.97 away is met by the last sample, shade 5", Viewer(1.03f, 10.5f, 32), WallAtX(11, 3), 160, 30.75,
       {true, true, 9.98003864f, 11.0100384f, 10.5f, 3, 5, 31, 0.31319958f, -10.0200014f}},
      {"inside a wall: met at distance 0, not drawn", Viewer(5.5f, 10.5f, 32), WallAtX(5, 1), 160, 30.75,
       {true, false, 0, 5.5f, 10.5f, 1, 255, 0, 0, 0}},
      {"outside the grid: met at distance 0, not drawn", Viewer(-3.0f, 25.0f, 32), WallAtX(5, 1), 160, 30.75,
       {true, false, 0, -3.0f, 25.0f, 1, 255, 0, 0, 0}},
      // The lookup answers a wall past x = 20; y = -0.5 has a negative fraction,
      // which would index the atlas at column -31.
      {"a hit at a negative coordinate keeps its column in the atlas", Viewer(10.5f, -0.5f, 32),
       GridOf([](int32_t, int32_t) { return 0; }), 160, 30.75,
       {true, true, 9.50002766f, 20.0000267f, -0.5f, 1, 17, 0, 0.329024702f, -10.5262852f}},
  };
  for (const Case& c : cases) {
    const StripHit hit = MarchStrip(c.viewer, c.grid, c.column, c.heightAngle);
    const StripHit& e = c.expect;
    EXPECT_EQ(hit.solid, e.solid) << c.name;
    EXPECT_EQ(hit.wall, e.wall) << c.name;
    if (!e.solid) continue;
    EXPECT_EQ(hit.distance, e.distance) << c.name;
    EXPECT_EQ(hit.rayX, e.rayX) << c.name;
    EXPECT_EQ(hit.rayY, e.rayY) << c.name;
    EXPECT_EQ(hit.tile, e.tile) << c.name;
    EXPECT_EQ(hit.shade, e.shade) << c.name;
    if (!e.wall) continue;
    EXPECT_EQ(hit.column, e.column) << c.name;
    EXPECT_FLOAT_EQ(hit.scaleY, e.scaleY) << c.name;
    EXPECT_FLOAT_EQ(hit.top, e.top) << c.name;
  }
}

// The face test in 32-bit arithmetic: x's fraction must lie strictly between
// about 0.05 and 0.95. Neighbouring floats on either side of each bound.
TEST(Marcher, TextureColumnFaceTest) {
  struct Case {
    float rayX, rayY;
    int32_t column;
  };
  const Case cases[] = {
      {7.0f, 5.25f, 15},         // integral x: from y, trunc(0.25 * 63)
      {3.0f, 4.0f, 0},           // both integral
      {7.3f, 5.25f, 18},         // from x: trunc(0.3000002 * 63)
      {0.5f, 3.75f, 31},         // from x
      {7.05000019f, 5.25f, 15},  // 7.05 - 0.05 rounds to 7.0, not above 7: from y
      {7.05000067f, 5.25f, 3},   // the next float up: from x
      {7.94999981f, 5.25f, 59},  // + 0.05 is still within 8: from x
      {7.95000029f, 5.25f, 15},  // the next float up passes 8: from y
      {12.999999f, 2.5f, 31},    // within 0.05 below a corner: from y
      {7.0f, 5.99999952f, 62},   // the largest fraction gives 62, never 63
      {7.0f, -0.5f, 0},          // a negative fraction stays in the atlas
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextureColumn(c.rayX, c.rayY), c.column) << c.rayX << ", " << c.rayY;
  }
}

// Everywhere in and around the real level, in several headings, every strip
// that draws picks an existing texture column of an existing texture.
TEST(Marcher, EveryDrawnColumnExistsInTheAtlas) {
  LevelTable table{LevelData()};
  Random random(1);
  const Grid grid = BuildGrid(table, random);
  int32_t walls = 0;
  for (float x = -1.25f; x < 21.0f; x += 1.5f) {
    for (float y = -1.25f; y < 21.0f; y += 1.5f) {
      for (const float yaw : {0.0f, 45.0f, 100.0f, -170.0f, 3600.0f}) {
        const TViewer viewer = Viewer(x, y, yaw);
        double heightAngle = yaw - 2.5;
        for (float column = 0; column <= 320; column += 2, heightAngle += 0.015625) {
          const StripHit hit = MarchStrip(viewer, grid, column, heightAngle);
          if (!hit.wall) continue;
          ++walls;
          ASSERT_GE(hit.column, 0) << x << "," << y << "," << yaw << "," << column;
          ASSERT_LE(hit.column, 62) << x << "," << y << "," << yaw << "," << column;
          ASSERT_GE(hit.tile, 1);
          ASSERT_LE(hit.tile, 3);
          ASSERT_GT(hit.scaleY, 0.0f);
        }
      }
    }
  }
  EXPECT_GT(walls, 10000);
}

// Pixels: a synthetic atlas whose column images are plain colours naming their
// column and tile, and a floor strip whose rows are all different.
constexpr Rgba ColumnColour(int32_t column, int32_t tile) {
  return PackRgba(static_cast<uint32_t>(column * 4 + 1), static_cast<uint32_t>(tile * 60), 255);
}
constexpr Rgba FloorRow(int32_t row) { return PackRgba(static_cast<uint32_t>(row % 200), 100 + row / 200, 7); }
constexpr Rgba kBlack = PackRgba(0, 0, 0);

struct Scene {
  Atlas atlas;
  Canvas canvas;
  Scene() {
    for (int32_t column = 0; column < kAtlasColumns; ++column) {
      for (int32_t tile = 1; tile <= 3; ++tile) {
        atlas.entries[static_cast<size_t>(column * kAtlasTiles + tile)] =
            std::make_unique<Image>(Image{1, 64, {std::vector<Rgba>(64, ColumnColour(column, tile))}});
      }
    }
    atlas.floor = std::make_unique<Image>(Image{2, 350, {{}}});
    std::vector<Rgba>& floor = atlas.floor->frames[0];
    for (int32_t row = 0; row < 350; ++row) floor.insert(floor.end(), 2, FloorRow(row));
  }
  void Draw(const TViewer& viewer, const Grid& grid) { DrawView(viewer, grid, atlas, canvas); }
};

TEST(View, NearWallStripsOverTheFloor) {
  Scene scene;
  scene.canvas.SetScale(3.0f, 0.5f);  // whatever came before
  scene.canvas.SetColor(9, 9, 9);
  scene.Draw(Viewer(4.0f, 10.5f, 32, 120), WallAtX(5, 1));

  // Rows and colours from the separate calculation: strip 160 (see WhatAStripMeets)
  // has its top at 120 - 98.039 = 21.96 and is 64 * 3.0644560 = 196.13 tall. Strips
  // 64 and 240 meet the wall at the same distance, but their height angles differ
  // (2.25 and 0.875 degrees from yaw), which moves their bottom edges to 213.
  // Colours: the column's (4 * column + 1, 60, 255) times shade / 255, rounded.
  // The floor copy starts at 130.
  struct Strip {
    int32_t column, first, last;
    Rgba wall;
  };
  const Strip strips[] = {
      {160, 22, 217, PackRgba(112, 54, 229)},  // texture column 31, shade 229
      {64, 26, 213, PackRgba(190, 54, 228)},   // texture column 53, shade 228
      {240, 26, 213, PackRgba(47, 54, 228)},   // texture column 13, shade 228
  };
  for (const Strip& strip : strips) {
    for (const int32_t x : {strip.column, strip.column + 1}) {
      for (int32_t y = 0; y < Canvas::kHeight; ++y) {
        const Rgba expect = y < strip.first ? kBlack : y <= strip.last ? strip.wall : FloorRow(y - 130);
        ASSERT_EQ(scene.canvas.Pixel(x, y), expect) << x << "," << y;
      }
    }
  }
  // Strip 0's wall ends near row 205, leaving its own floor below; the strip at
  // 320 lies past the edge and must not spill onto the next row's first pixels.
  for (int32_t y = 206; y < Canvas::kHeight; ++y) {
    ASSERT_EQ(scene.canvas.Pixel(0, y), FloorRow(y - 130)) << y;
    ASSERT_EQ(scene.canvas.Pixel(1, y), FloorRow(y - 130)) << y;
  }
  EXPECT_EQ(scene.canvas.ScaleX(), 1.0f);
  EXPECT_EQ(scene.canvas.ScaleY(), 1.0f);
  EXPECT_EQ(scene.canvas.Color(), PackRgba(255, 255, 255));
}

// Views in which no strip draws a wall: only the untinted floor copies, from
// horizon + 10 down, and the cleared background above them.
TEST(View, StripsWithoutAWallShowOnlyTheFloor) {
  const Grid open = GridOf([](int32_t, int32_t) { return 0; });
  struct Case {
    const char* name;
    TViewer viewer;
    Grid grid;
  };
  const Case cases[] = {
      {"every wall more than 9.98 away", Viewer(10.0f, 10.0f, 17, 50), open},
      {"standing inside a wall", Viewer(5.5f, 10.5f, 32, 50), WallAtX(5, 1)},
      {"standing outside the grid", Viewer(-3.0f, 25.0f, 32, 50), WallAtX(5, 1)},
      {"a tile the atlas has no columns for",
       Viewer(10.5f, 10.5f, 32, 50), GridOf([](int32_t ix, int32_t iy) { return ix == 10 && iy == 10 ? 0 : 7; })},
  };
  for (const Case& c : cases) {
    Scene scene;
    scene.Draw(c.viewer, c.grid);
    for (int32_t y = 0; y < Canvas::kHeight; ++y) {
      for (int32_t x = 0; x < Canvas::kWidth; ++x) {
        ASSERT_EQ(scene.canvas.Pixel(x, y), y < 60 ? kBlack : FloorRow(y - 60)) << c.name << " at " << x << "," << y;
      }
    }
    EXPECT_EQ(scene.canvas.Color(), PackRgba(255, 255, 255)) << c.name;
  }
}

// The last strip draws a stretched, shaded column; the overlay after it is
// still white and unscaled.
TEST(View, TheOverlayAfterTheViewIsWhiteAndUnscaled) {
  Scene scene;
  const TViewer viewer = Viewer(4.0f, 10.5f, 32, 0);
  scene.Draw(viewer, WallAtX(5, 1));
  DrawOverlay(62, viewer.yaw, {160, 120}, scene.canvas);
  EXPECT_EQ(ReadLine(scene.canvas, 0), "FPS: 62 | PYAW: 32.0000000");
  for (int32_t y = 119; y <= 120; ++y) {
    for (int32_t x = 158; x <= 161; ++x) {
      const bool dot = x == 159 || x == 160;
      EXPECT_EQ(scene.canvas.Pixel(x, y) == PackRgba(255, 255, 255), dot) << x << "," << y;
    }
  }
}

}  // namespace
