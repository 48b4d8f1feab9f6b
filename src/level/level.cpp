// level.cpp -- the level table, the grid builder and the cell lookup.
#include "level/level.h"

#include <cassert>

#include "platform/random.h"

namespace {

constexpr std::array<int32_t, kLevelCells> kLevel = {
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  //
    1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1,  //
    1, 0, 2, 0, 1, 1, 1, 1, 1, 1, 2, 0, 2, 0, 0, 0, 0, 0, 0, 1,  //
    1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 2, 0, 0, 0, 1,  //
    1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1,  //
    1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 2, 2, 2, 0, 1,  //
    1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1,  //
    1, 0, 0, 2, 0, 0, 0, 2, 2, 2, 2, 2, 2, 0, 0, 2, 0, 0, 0, 1,  //
    1, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 1, 1, 1, 1, 1, 1, 1,  //
    1, 0, 0, 2, 0, 0, 0, 0, 0, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 1,  //
    1, 0, 0, 0, 0, 0, 0, 0, 0, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 1,  //
    1, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 0, 2, 1, 1, 1, 1, 1, 0, 1,  //
    1, 0, 0, 0, 0, 0, 0, 2, 2, 0, 0, 2, 2, 0, 0, 0, 0, 2, 0, 1,  //
    1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 2, 0, 0, 0, 1, 0, 2, 0, 1,  //
    1, 0, 0, 0, 0, 0, 1, 0, 2, 0, 0, 2, 0, 2, 0, 1, 0, 2, 0, 1,  //
    1, 0, 0, 0, 0, 0, 1, 0, 2, 0, 0, 2, 0, 2, 0, 1, 0, 2, 0, 1,  //
    1, 0, 0, 0, 0, 0, 1, 0, 2, 0, 0, 2, 0, 2, 0, 0, 0, 2, 0, 1,  //
    1, 0, 0, 0, 0, 0, 1, 1, 2, 0, 0, 2, 0, 2, 2, 2, 2, 2, 0, 1,  //
    1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1,  //
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  //
};

// What every point outside the grid reports.
constexpr TWall kOutside{0, 1, 0, 0, 0};

}  // namespace

const std::array<int32_t, kLevelCells>& LevelData() { return kLevel; }

void RestoreLevelTable(LevelTable& table) { table.position = 0; }

int32_t ReadLevelItem(LevelTable& table) {
  assert(table.position < table.items.size());
  return table.items[table.position++];
}

Grid BuildGrid(LevelTable& table, Random& random) {
  Grid grid;
  // The second reset of the read position at start-up (StartUp makes the first). Kept exactly:
  // the golden frames pin the level this builds.
  RestoreLevelTable(table);
  // Float counters compared with the sizes as floats. Kept exactly: the golden frames pin the
  // level this builds.
  for (float x = 0.0f; x < static_cast<float>(grid.width); x += 1.0f) {
    for (float y = 0.0f; y < static_cast<float>(grid.height); y += 1.0f) {
      TWall& cell = grid.cells[static_cast<size_t>(static_cast<int32_t>(x) * grid.height +
                                                   static_cast<int32_t>(y))];
      cell = TWall::New();
      cell.tile = ReadLevelItem(table);
      cell.r = random.Between(1, 255);
      cell.g = random.Between(1, 255);
      cell.b = random.Between(1, 255);
    }
  }
  return grid;
}

const TWall& CellAt(const Grid& grid, double x, double y) {
  // Compare before converting: truncation toward zero keeps (-1, 0) in index 0,
  // and converting an out-of-range double to int would be undefined.
  const bool inside = x > -1.0 && x < static_cast<double>(grid.width) && y > -1.0 &&
                      y < static_cast<double>(grid.height);
  if (!inside) return kOutside;
  const int32_t ix = static_cast<int32_t>(x);
  const int32_t iy = static_cast<int32_t>(y);
  return grid.cells[static_cast<size_t>(ix * grid.height + iy)];
}
