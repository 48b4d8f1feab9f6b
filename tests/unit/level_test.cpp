/*
 * Checks the grid that BuildGrid makes from the level table and a random source, and the CellAt
 * lookup into it. Tiles depend on the table alone and colours on the random numbers, so changing
 * the seed may change only the colours. Building rewinds the table first and leaves its position
 * at the end.
 */
#include <gtest/gtest.h>

#include <limits>
#include <map>

#include "level/level.h"
#include "platform/random.h"

namespace {

// The table and the generator live only for this call, so grids built with different seeds share
// no state.
Grid Built(uint32_t seed = 7) {
  LevelTable table{LevelData()};
  Random random(seed);
  return BuildGrid(table, random);
}

TEST(Level, TileCountsMatchTheTable) {
  const Grid grid = Built();
  std::map<int32_t, int32_t> counts;
  for (const TWall& cell : grid.cells) ++counts[cell.tile];
  // 236 + 110 + 50 + 4 = 400, the whole 20 by 20 grid; the size check below rules out a fifth tile
  // value.
  EXPECT_EQ(counts[0], 236);
  EXPECT_EQ(counts[1], 110);
  EXPECT_EQ(counts[2], 50);
  EXPECT_EQ(counts[3], 4);
  EXPECT_EQ(counts.size(), 4u);
}

TEST(Level, EveryBorderCellIsTextureOne) {
  const Grid grid = Built();
  for (int32_t i = 0; i < 20; ++i) {
    // Each i visits one cell on every side, at its centre; the corners are met twice.
    for (auto [ix, iy] : {std::pair{i, 0}, {i, 19}, {0, i}, {19, i}}) {
      EXPECT_EQ(CellAt(grid, ix + 0.5, iy + 0.5).tile, 1) << ix << "," << iy;
    }
  }
}

TEST(Level, CellsHoldHeightZeroAndColoursInRange) {
  const Grid grid = Built();
  for (const TWall& cell : grid.cells) {
    EXPECT_EQ(cell.height, 0);
    for (int32_t c : {cell.r, cell.g, cell.b}) {
      EXPECT_GE(c, 1);
      EXPECT_LE(c, 255);
    }
  }
}

TEST(Level, BuildConsumesExactlyTheTableFromItsStart) {
  LevelTable table{LevelData()};
  table.position = 123;  // wherever it was left, the build starts over
  Random random(1);
  const Grid grid = BuildGrid(table, random);
  EXPECT_EQ(table.position, LevelData().size());
  // Filled with the second index fastest: row ix = 2 reads 1 0 2 0 1 ...
  EXPECT_EQ(grid.cells[2 * 20 + 2].tile, 2);
  // The index is ix * 20 + iy, so 43 is ix 2, iy 3. With the indices swapped it would be another
  // cell.
  EXPECT_EQ(grid.cells[2 * 20 + 3].tile, 0);
}

TEST(Level, DifferentSeedsGiveDifferentColoursSameTiles) {
  const Grid a = Built(1), b = Built(2);
  int32_t colourDiffs = 0;
  for (size_t i = 0; i < a.cells.size(); ++i) {
    EXPECT_EQ(a.cells[i].tile, b.cells[i].tile);
    colourDiffs += a.cells[i].r != b.cells[i].r;
  }
  // Only red is compared. With values from 1 to 255, evenly drawn, chance would match about 2
  // cells of 400, so 300 leaves wide room.
  EXPECT_GT(colourDiffs, 300);
}

struct LookupCase {
  double x, y;
  int32_t tile;
};

TEST(Level, LookupTruncatesTowardZeroAndAnswersWallOutside) {
  const Grid grid = Built();
  const LookupCase cases[] = {
      {1.5, 18.5, 0},     // the start cell
      {9.0, 9.0, 3},      {9.99, 10.99, 3}, {10.0, 9.5, 3}, {10.5, 10.5, 3},  // texture-3 block
      {11.0, 10.0, 0},    {8.999, 9.5, 0},
      {2.5, 2.5, 2},      {2.99, 3.0, 0},   {2.0, 3.999, 0},
      {-0.5, 18.5, 1},    // between -1 and 0 falls into index 0
      {18.5, -0.999, 1},  {-0.001, -0.001, 1},
      {-1.0, 5.0, 1},     {5.0, -1.0, 1},   // at -1: outside
      {20.0, 5.0, 1},     {5.0, 20.0, 1},   {19.999, 5.0, 1},
      {1e30, 1.0, 1},     {-1e30, 1.0, 1},  {1.0, -1e12, 1},
      {std::numeric_limits<double>::quiet_NaN(), 1.5, 1},
      {std::numeric_limits<double>::infinity(), 1.5, 1},
  };
  for (const LookupCase& c : cases) {
    EXPECT_EQ(CellAt(grid, c.x, c.y).tile, c.tile) << "at (" << c.x << ", " << c.y << ")";
  }
}

}  // namespace
