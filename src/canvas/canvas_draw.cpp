// canvas_draw.cpp -- the drawing rule: image drawing with its general path, and grabbing.
#include "canvas/sampling.h"

using namespace canvas_detail;

void Canvas::DrawImage(const Image* image, float x, float y, int32_t frame) {
  const Rgba* texels = FrameOf(image, frame);
  if (!texels) return;
  const Axis ax = MakeAxis(x, image->width, scaleX_, image->filtered);
  const Axis ay = MakeAxis(y, image->height, scaleY_, image->filtered);
  const Span cols = CoveredSpan(ax, kWidth);
  const Span rows = CoveredSpan(ay, kHeight);
  if (cols.first >= cols.end || rows.first >= rows.end) return;

  const Tint tint = TintOf(Color());
  const int32_t w = image->width;
  Rgba* const buffer = pixels_.data();

  // One texel wide: every covered pixel of a row has the same colour.
  if (w == 1) {
    DrawColumnImage(buffer, texels, ay, rows, cols, tint);
    return;
  }

  // The view draws its 161 floor copies at one height: keep the row taps while they fit.
  RowTaps& rowTaps = rowTaps_;
  if (!(rowTaps.origin == ay.origin && rowTaps.extent == ay.extent && rowTaps.texels == ay.texels &&
        rowTaps.filtered == ay.filtered)) {
    rowTaps = {ay.origin, ay.extent, ay.texels, ay.filtered, true, {}};
    for (int32_t py = rows.first; py < rows.end; ++py) {
      const Tap tap = TapAt(ay, py);
      rowTaps.taps[static_cast<size_t>(py)] = tap;
      rowTaps.onTexels = rowTaps.onTexels && tap.f == 0.0;
    }
  }

  // Per-column taps once per draw.
  Tap* const colTaps = colTaps_.data();
  bool columnsOnTexels = true;  // every pixel centre lands on a texel centre horizontally
  for (int32_t px = cols.first; px < cols.end; ++px) {
    colTaps[px] = TapAt(ax, px);
    columnsOnTexels = columnsOnTexels && colTaps[px].f == 0.0;
  }
  const bool white = red_ == 255 && green_ == 255 && blue_ == 255;

  if (columnsOnTexels && rowTaps.onTexels && white) {
    CopyImageOnTexels(buffer, texels, w, rowTaps.taps.data(), colTaps, rows, cols);
    return;
  }

  for (int32_t py = rows.first; py < rows.end; ++py) {
    const Tap& ty = rowTaps.taps[static_cast<size_t>(py)];
    const Rgba* top = texels + ty.i0 * w;
    const Rgba* bottom = texels + ty.i1 * w;
    Rgba* dst = buffer + py * kWidth;
    if (columnsOnTexels && ty.f == 0.0 && white) {
      // Texel centres on pixel centres, untinted: a copy under the alpha test.
      for (int32_t px = cols.first; px < cols.end; ++px) {
        const Rgba p = top[colTaps[px].i0];
        if (AlphaOf(p) >= 128) dst[px] = p | 0xFF000000u;
      }
    } else if (columnsOnTexels) {
      for (int32_t px = cols.first; px < cols.end; ++px) {
        const int32_t i = colTaps[px].i0;
        Rgba out;
        if (Vertical(top[i], bottom[i], ty.f, tint, out)) dst[px] = out;
      }
    } else {
      for (int32_t px = cols.first; px < cols.end; ++px) {
        const Tap& tx = colTaps[px];
        Rgba out;
        if (Bilinear(top[tx.i0], top[tx.i1], bottom[tx.i0], bottom[tx.i1], tx.f, ty.f, tint, out))
          dst[px] = out;
      }
    }
  }
}

void Canvas::Grab(Image& image, int32_t frame, int32_t x, int32_t y) const {
  if (image.width <= 0 || image.height <= 0) return;
  if (frame < 0 || static_cast<size_t>(frame) >= image.frames.size()) return;
  std::vector<Rgba>& dst = image.frames[static_cast<size_t>(frame)];
  if (dst.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height)) return;
  for (int32_t row = 0; row < image.height; ++row) {
    const int64_t sy = int64_t{y} + row;
    for (int32_t col = 0; col < image.width; ++col) {
      const int64_t sx = int64_t{x} + col;
      const bool inside = sx >= 0 && sx < kWidth && sy >= 0 && sy < kHeight;
      // The back buffer has no alpha channel: what is read back is opaque.
      dst[static_cast<size_t>(row * image.width + col)] =
          inside ? pixels_[static_cast<size_t>(sy * kWidth + sx)] | 0xFF000000u : PackRgba(0, 0, 0);
    }
  }
  if (image.masked) ApplyMask(dst);
}
