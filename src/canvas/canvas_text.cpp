// canvas_text.cpp -- text in the built-in font and filled ellipses on the canvas.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <span>

#include "canvas/canvas.h"
#include "canvas/font.h"

namespace {

// The first pixel whose centre lies at or after `edge`: a shape spanning
// [a, b) covers the pixels FirstCentreFrom(a) .. FirstCentreFrom(b) - 1.
// Far-off and not-a-number edges land well outside the canvas.
int32_t FirstCentreFrom(double edge) {
  constexpr double kFar = 1.0e6;
  if (!(edge > -kFar)) return static_cast<int32_t>(-kFar);
  if (edge > kFar) return static_cast<int32_t>(kFar);
  return static_cast<int32_t>(std::ceil(edge - 0.5));
}

// Pixels covered by texel k of a run that starts at `edges[0]`: the run may
// point either way, as a negative scale mirrors it.
void Span(const int32_t* edges, int32_t k, int32_t limit, int32_t& from, int32_t& to) {
  from = std::clamp(std::min(edges[k], edges[k + 1]), 0, limit);
  to = std::clamp(std::max(edges[k], edges[k + 1]), 0, limit);
}

}  // namespace

// Each glyph is a block of 8 x 16 texels at the pen, scaled by the current
// scale; a pixel takes the ink of the texel its centre falls in.
void Canvas::DrawText(float x, float y, std::string_view text) {
  const double sx = scaleX_;
  const double sy = scaleY_;
  const Rgba ink = PackRgba(red_, green_, blue_);

  std::array<int32_t, kGlyphHeight + 1> rowEdges{};
  for (int32_t k = 0; k <= kGlyphHeight; ++k) rowEdges[k] = FirstCentreFrom(y + k * sy);

  double pen = x;
  std::array<int32_t, kGlyphWidth + 1> columnEdges{};
  for (const char ch : text) {
    const int32_t code = static_cast<unsigned char>(ch);
    if (!HasGlyph(code)) continue;  // skipped without advancing
    for (int32_t k = 0; k <= kGlyphWidth; ++k) columnEdges[k] = FirstCentreFrom(pen + k * sx);
    for (int32_t gy = 0; gy < kGlyphHeight; ++gy) {
      const uint8_t bits = GlyphRow(code, gy);
      if (bits == 0) continue;
      int32_t top = 0, bottom = 0;
      Span(rowEdges.data(), gy, kHeight, top, bottom);
      for (int32_t gx = 0; gx < kGlyphWidth; ++gx) {
        if ((bits & (0x80 >> gx)) == 0) continue;
        int32_t left = 0, right = 0;
        Span(columnEdges.data(), gx, kWidth, left, right);
        for (int32_t py = top; py < bottom; ++py) {
          std::fill(pixels_.begin() + py * kWidth + left, pixels_.begin() + py * kWidth + right, ink);
        }
      }
    }
    pen += kGlyphWidth * sx;
  }
}

// The polygon of 12 vertices at 0, 30, ... 330 degrees on the ellipse inside
// the box (x, y) .. (x + width * sx, y + height * sy), filled where pixel
// centres fall inside it: left and top edges inclusive, right and bottom exclusive.
void Canvas::FillEllipse(float x, float y, float width, float height) {
  constexpr int32_t kVertices = 12;
  const double rx = width * static_cast<double>(scaleX_) / 2.0;
  const double ry = height * static_cast<double>(scaleY_) / 2.0;
  const double cx = x + rx;
  const double cy = y + ry;
  if (!(std::isfinite(cx) && std::isfinite(cy) && std::isfinite(rx) && std::isfinite(ry))) return;
  std::array<double, kVertices> vx{}, vy{};
  double minY = cy, maxY = cy;
  for (int32_t i = 0; i < kVertices; ++i) {
    const double angle = i * (std::numbers::pi / 6.0);
    vx[i] = cx + rx * std::cos(angle);
    vy[i] = cy + ry * std::sin(angle);
    minY = std::min(minY, vy[i]);
    maxY = std::max(maxY, vy[i]);
  }
  const Rgba ink = PackRgba(red_, green_, blue_);
  const int32_t firstRow = std::max(FirstCentreFrom(minY), 0);
  const int32_t endRow = std::min(FirstCentreFrom(maxY), kHeight);
  for (int32_t py = firstRow; py < endRow; ++py) {
    const double centre = py + 0.5;
    // Where the row's centre line crosses the edges; each edge holds its upper end only.
    std::array<double, kVertices> crossings{};
    int32_t count = 0;
    for (int32_t i = 0; i < kVertices; ++i) {
      const int32_t j = (i + 1) % kVertices;
      if ((vy[i] <= centre) == (vy[j] <= centre)) continue;
      crossings[count++] = vx[i] + (centre - vy[i]) * (vx[j] - vx[i]) / (vy[j] - vy[i]);
    }
    // Only the filled part is sorted and read.
    const std::span<double> row(crossings.data(), static_cast<size_t>(count));
    std::sort(row.begin(), row.end());
    for (size_t k = 0; k + 1 < row.size(); k += 2) {
      const int32_t left = std::clamp(FirstCentreFrom(row[k]), 0, kWidth);
      const int32_t right = std::clamp(FirstCentreFrom(row[k + 1]), 0, kWidth);
      if (left < right) std::fill(pixels_.begin() + py * kWidth + left, pixels_.begin() + py * kWidth + right, ink);
    }
  }
}
