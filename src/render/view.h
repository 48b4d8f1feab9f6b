// view.h -- the column ray marcher: the level seen from the viewer, one strip every second column.
#pragma once

#include <cstdint>

#include "app/viewer.h"
#include "level/level.h"
#include "platform/canvas.h"
#include "platform/image.h"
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

// Draws the 161 strips: floor copies and shaded, stretched wall columns.
// Leaves the canvas at scale (1, 1) and colour white.
void DrawView(const TViewer& viewer, const Grid& grid, const Atlas& atlas, const Image* floor,
              Canvas& canvas);
