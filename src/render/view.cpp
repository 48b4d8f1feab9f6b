// view.cpp -- the column ray marcher.
#include "render/view.h"

#include <algorithm>
#include <cmath>

#include "maths/degrees.h"

namespace {

constexpr float kStripSpacing = 2.0f;
constexpr double kDistanceStep = 0.02;
constexpr double kDistanceLimit = 10.0;
constexpr double kFloorBelowHorizon = 10.0;
constexpr double kWallHeight = 200.0;
constexpr double kWallTopAboveHorizon = 100.0;  // over the distance
constexpr double kTextureHeight = 64.0;
constexpr double kFaceMargin = 0.05;
constexpr double kColumnFactor = 63.0;

}  // namespace

int32_t TextureColumn(float rayX, float rayY) {
  const double cellX = std::trunc(rayX);
  // Only the lower bound is rounded to 32 bits, so an integral x fails the upper one.
  const bool alongX = static_cast<float>(rayX - kFaceMargin) > cellX &&
                      rayX + kFaceMargin <= std::ceil(static_cast<double>(rayX));
  const float u = alongX ? static_cast<float>(rayX - cellX) : static_cast<float>(rayY - std::trunc(rayY));
  // u is negative for samples at negative coordinates, at and past the grid's low
  // edges: keep their columns inside the atlas.
  const double column = u * kColumnFactor;
  if (!(column >= 0.0)) return 0;
  // Our own guard: u stays below 1, so the column is at most 62; were a u ever to round to 1.0,
  // it would show column 63, which is built but never shown.
  return std::min(static_cast<int32_t>(column), 62);
}

StripHit MarchStrip(const TViewer& viewer, const Grid& grid, float column, double heightAngle) {
  // The ray angle is formed at extended precision and handed on as a double (kept exactly: the
  // golden frames pin it); its cosine and sine are the same for every sample, so they are taken once.
  const long double angle = static_cast<long double>(viewer.yaw) -
                            static_cast<long double>(column) / static_cast<long double>(viewer.columnsPerDegree);
  const double dx = CosDegrees(static_cast<double>(angle));
  const double dy = SinDegrees(static_cast<double>(angle));

  StripHit hit;
  // A 32-bit accumulator: 500 samples, the last at about 9.98.
  for (float distance = 0.0f; distance <= kDistanceLimit;
       distance = static_cast<float>(distance + kDistanceStep)) {
    const float rayX = static_cast<float>(viewer.x + dx * distance);
    const float rayY = static_cast<float>(viewer.y + dy * distance);
    const int32_t tile = CellAt(grid, rayX, rayY).tile;
    if (tile <= 0) continue;

    hit.solid = true;
    hit.distance = distance;
    hit.rayX = rayX;
    hit.rayY = rayY;
    hit.tile = tile;
    hit.shade = std::max(static_cast<int32_t>(255.0 - 25.0 * distance), 0);
    // Inside a wall the height would divide by zero: no column for this strip.
    if (distance == 0.0f) return hit;

    hit.wall = true;
    const double scale = kWallHeight / (distance * CosDegrees(viewer.yaw - heightAngle));
    hit.scaleY = static_cast<float>(scale / kTextureHeight);
    hit.column = TextureColumn(rayX, rayY);
    hit.top = static_cast<float>(viewer.horizon - kWallTopAboveHorizon / distance);
    return hit;
  }
  return hit;
}

ViewStrips MarchView(const TViewer& viewer, const Grid& grid) {
  ViewStrips strips;
  // The height angle starts half the columns per degree below the yaw and steps by columns per
  // degree / 320, columns taken for degrees. Kept exactly: the golden frames pin it. Accumulated
  // strip by strip, as a running sum: its rounding is part of the picture.
  double heightAngle = viewer.yaw - viewer.columnsPerDegree / 2.0;
  const double heightStep = viewer.columnsPerDegree / 320.0;
  float column = 0.0f;
  for (StripHit& strip : strips) {
    strip = MarchStrip(viewer, grid, column, heightAngle);
    column = static_cast<float>(column + kStripSpacing);
    heightAngle += heightStep;
  }
  return strips;
}

void DrawStrips(const TViewer& viewer, const ViewStrips& strips, const Atlas& atlas, Canvas& canvas) {
  const float floorY = static_cast<float>(viewer.horizon + kFloorBelowHorizon);
  float column = 0.0f;
  for (const StripHit& hit : strips) {
    canvas.SetScale(1.0f, 1.0f);
    canvas.SetColor(255, 255, 255);
    canvas.DrawImage(atlas.floor.get(), column, floorY, 0);
    // The grey of every sample is set here only for the sample that is drawn:
    // the colour in force at each draw, and after the view, is the same.
    if (hit.wall && hit.tile < kAtlasTiles) {
      canvas.SetScale(2.0f, hit.scaleY);
      canvas.SetColor(hit.shade, hit.shade, hit.shade);
      canvas.DrawImage(atlas.At(hit.column, hit.tile), column, hit.top, 0);
    }
    column = static_cast<float>(column + kStripSpacing);
  }
  canvas.SetScale(1.0f, 1.0f);
  canvas.SetColor(255, 255, 255);
}

void DrawView(const TViewer& viewer, const Grid& grid, const Atlas& atlas, Canvas& canvas) {
  DrawStrips(viewer, MarchView(viewer, grid), atlas, canvas);
}
