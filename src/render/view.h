// view.h -- the column ray marcher: the level seen from the viewer, one strip every second column.
#pragma once

#include <array>
#include <cstdint>

#include "canvas/canvas.h"
#include "level/level.h"
#include "player/viewer.h"
#include "render/atlas.h"

// What the ray of one strip met.
struct StripHit {
  bool solid = false;       // a solid sample was found within the samples
  bool wall = false;        // ... and it is drawn: false when met at distance 0 (inside a wall)
  float distance = 0.0f;    // of the first solid sample
  float rayX = 0.0f;        // where that sample lies
  float rayY = 0.0f;
  int32_t tile = 0;         // its cell's texture number
  int32_t shade = 0;        // grey level the wall column is tinted with, 0..255
  int32_t column = 0;       // texture column, 0..62
  float scaleY = 0.0f;      // vertical scale of the 64-pixel column image
  float top = 0.0f;         // screen row of the column's top edge
};

// Marches the ray of the strip at screen x `column` through `grid` in steps of
// 0.02 until the first solid sample; `heightAngle` is the strip's height angle.
StripHit MarchStrip(const TViewer& viewer, const Grid& grid, float column, double heightAngle);

// Texture column 0..62 of a hit at (rayX, rayY): taken from x on a face running
// along x (x's fraction strictly between about 0.05 and 0.95), else from y.
int32_t TextureColumn(float rayX, float rayY);

// The strips of a view, one every second screen column from 0 to 320, left to right.
inline constexpr int32_t kStripCount = 161;
using ViewStrips = std::array<StripHit, kStripCount>;

// Marches every strip of the view.
ViewStrips MarchView(const TViewer& viewer, const Grid& grid);

// Draws marched strips: each a copy of the atlas's floor strip, then its shaded, stretched
// wall column. Leaves the canvas at scale (1, 1) and colour white.
void DrawStrips(const TViewer& viewer, const ViewStrips& strips, const Atlas& atlas, Canvas& canvas);

// The level seen from the viewer: MarchView, then DrawStrips.
void DrawView(const TViewer& viewer, const Grid& grid, const Atlas& atlas, Canvas& canvas);
