// level.h -- the 20 x 20 grid of wall cells and the constant table it is built from.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

class Random;

// The height and the colour are never drawn. Kept on purpose, with the colours' random draws in
// the level build: leave them be.
struct TWall {
  int32_t height = 0;  // declared per cell, never set or read
  int32_t tile = 0;    // 0 open, 1..3 wall texture
  int32_t r = 0;       // per-cell colour, random, not drawn
  int32_t g = 0;
  int32_t b = 0;

  // A fresh cell with every field zero.
  static TWall New() { return TWall{}; }
};

inline constexpr int32_t kLevelCells = 20 * 20;

// The level table and its read position.
struct LevelTable {
  const std::array<int32_t, kLevelCells>& items;
  size_t position = 0;
};

// The table as shipped, rows by first index.
const std::array<int32_t, kLevelCells>& LevelData();

// Points the read position at the table's first item.
void RestoreLevelTable(LevelTable& table);
// The next item; the builder reads exactly the table's length.
int32_t ReadLevelItem(LevelTable& table);

struct Grid {
  int32_t width = 20;
  int32_t height = 20;
  // Element ix * 20 + iy: the second index varies fastest.
  std::array<TWall, kLevelCells> cells{};
};

// Fills every cell from the table in order and draws r, g, b for each from `random`.
Grid BuildGrid(LevelTable& table, Random& random);

// The cell holding point (x, y), indices truncated toward zero. Points outside
// the grid (a coordinate <= -1 or >= 20, or not a number) answer a wall of texture 1.
const TWall& CellAt(const Grid& grid, double x, double y);
