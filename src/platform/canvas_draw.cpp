// canvas_draw.cpp -- image drawing and grabbing on the software back buffer.
#include <algorithm>
#include <cmath>

#include "platform/canvas.h"

namespace {

// One axis of a draw: the image's `texels` span `extent` pixels from `origin`; a
// negative extent mirrors the image, as a flipped quad would.
struct Axis {
  double origin;
  double extent;
  double inverseScale;  // 1 / scale: exact for the scales that matter most, 1 and 2
  double lo;
  double hi;
  int32_t texels;
  bool filtered;
};

Axis MakeAxis(float position, int32_t texels, float scale, bool filtered) {
  const double origin = position;
  const double extent = static_cast<double>(texels) * static_cast<double>(scale);
  const double end = origin + extent;
  // NaN anywhere leaves lo == hi or a NaN bound, and so nothing covered.
  return {origin,
          extent,
          1.0 / static_cast<double>(scale),
          std::min(origin, end),
          std::max(origin, end),
          texels,
          filtered};
}

// A pixel is covered when its centre lies in [lo, hi).
bool Covers(const Axis& axis, int32_t pixel) {
  const double centre = pixel + 0.5;
  return centre >= axis.lo && centre < axis.hi;
}

struct Span {
  int32_t first = 0;
  int32_t end = 0;
};

// The covered pixels within 0 .. size - 1, found without walking off-screen ones.
Span CoveredSpan(const Axis& axis, int32_t size) {
  if (!(axis.lo < axis.hi)) return {};
  const double limit = size;
  Span span{static_cast<int32_t>(std::clamp(std::ceil(axis.lo - 0.5), 0.0, limit)),
            static_cast<int32_t>(std::clamp(std::ceil(axis.hi - 0.5), 0.0, limit))};
  // The subtraction can round for some edges; settle each end on the exact test.
  while (span.first > 0 && Covers(axis, span.first - 1)) --span.first;
  while (span.first < span.end && !Covers(axis, span.first)) ++span.first;
  while (span.end < size && span.end >= span.first && Covers(axis, span.end)) ++span.end;
  while (span.end > span.first && !Covers(axis, span.end - 1)) --span.end;
  return span;
}

using Tap = Canvas::Tap;

[[gnu::always_inline]] inline Tap TapAt(const Axis& axis, int32_t pixel) {
  // u * w with u = (centre - origin) / extent, written as (centre - origin) / scale so that
  // an unscaled or doubled draw at a whole pixel lands exactly on texel centres.
  const double uw = (pixel + 0.5 - axis.origin) * axis.inverseScale;
  const int32_t last = axis.texels - 1;
  const double n = axis.texels;
  if (!axis.filtered) {
    double s = uw;
    if (!(s >= 0.0)) s = 0.0;  // also catches NaN
    if (s > last) s = last;
    const auto i = static_cast<int32_t>(s);
    return {i, i, 0.0};
  }
  // s = u * w - 0.5; neighbours floor(s) and floor(s) + 1, clamped to the edge texels.
  double s = uw - 0.5;
  if (!(s >= -1.0)) s = -1.0;  // also catches NaN
  if (s > n) s = n;
  // floor without a library call: truncate, then step down for negative fractions.
  int32_t i = static_cast<int32_t>(s);
  i -= s < i;
  return {std::clamp(i, 0, last), std::clamp(i + 1, 0, last), s - i};
}

// Written as a + (b - a) f so that equal texels or a zero weight give a exactly;
// the fast paths below depend on that.
inline double Lerp(double a, double b, double f) { return a + (b - a) * f; }

inline double Channel(Rgba p, int shift) { return static_cast<double>((p >> shift) & 0xFFu); }

// Tinted by colour / 255 (the factor) and rounded to the nearest 8-bit value.
inline uint32_t Shade(double value, double factor) {
  return static_cast<uint32_t>(value * factor + 0.5);
}

struct Tint {
  double r, g, b;
};

Tint TintOf(Rgba colour) {
  return {RedOf(colour) / 255.0, GreenOf(colour) / 255.0, BlueOf(colour) / 255.0};
}

// The fragment for mixed channel values; false when the alpha test discards it.
inline bool Fragment(double r, double g, double b, double a, Tint tint, Rgba& out) {
  if (a < 127.5) return false;
  out = PackRgba(Shade(r, tint.r), Shade(g, tint.g), Shade(b, tint.b), 255);
  return true;
}

// Bilinear mix of four texels, one channel at a time.
inline bool Bilinear(Rgba p00, Rgba p10, Rgba p01, Rgba p11, double fx, double fy, Tint tint,
                     Rgba& out) {
  auto mix = [&](int shift) {
    return Lerp(Lerp(Channel(p00, shift), Channel(p10, shift), fx),
                Lerp(Channel(p01, shift), Channel(p11, shift), fx), fy);
  };
  return Fragment(mix(0), mix(8), mix(16), mix(24), tint, out);
}

// Vertical mix only: what Bilinear gives when the horizontal weight is 0 or the texels agree.
[[gnu::always_inline]] inline bool Vertical(Rgba top, Rgba bottom, double fy, Tint tint,
                                            Rgba& out) {
  auto mix = [&](int shift) { return Lerp(Channel(top, shift), Channel(bottom, shift), fy); };
  // A mix lies between its ends, so two opaque or two see-through texels decide the test alone.
  const uint32_t a0 = AlphaOf(top);
  const uint32_t a1 = AlphaOf(bottom);
  if ((a0 >= 128) != (a1 >= 128) && mix(24) < 127.5) return false;
  if (a0 < 128 && a1 < 128) return false;
  out = PackRgba(Shade(mix(0), tint.r), Shade(mix(8), tint.g), Shade(mix(16), tint.b), 255);
  return true;
}

const Rgba* FrameOf(const Image* image, int32_t frame) {
  if (!image || image->width <= 0 || image->height <= 0) return nullptr;
  if (frame < 0 || static_cast<size_t>(frame) >= image->frames.size()) return nullptr;
  const std::vector<Rgba>& pixels = image->frames[static_cast<size_t>(frame)];
  if (pixels.size() != static_cast<size_t>(image->width) * static_cast<size_t>(image->height))
    return nullptr;
  return pixels.data();
}

// A one-texel-wide image over the covered rows and columns: one colour per row.
void DrawColumn(Rgba* pixels, const Rgba* texels, const Axis& ay, Span rows, Span cols, Tint tint) {
  constexpr int32_t kColumnTexels = 256;  // taller columns take the per-row conversion
  double columnTexels[kColumnTexels * 4];
  const double factors[3] = {tint.r, tint.g, tint.b};
  // Texels as doubles once per draw rather than once per row; the same values Channel gives.
  const Tap firstTap = TapAt(ay, rows.first);
  const Tap lastTap = TapAt(ay, rows.end - 1);
  const int32_t low = std::min(firstTap.i0, lastTap.i0);
  const int32_t high = std::max(firstTap.i1, lastTap.i1);
  const bool converted = high - low < kColumnTexels;
  if (converted) {
    for (int32_t i = low; i <= high; ++i)
      for (int32_t c = 0; c < 4; ++c)
        columnTexels[static_cast<size_t>((i - low) * 4 + c)] = Channel(texels[i], 8 * c);
  }
  for (int32_t py = rows.first; py < rows.end; ++py) {
    const Tap ty = TapAt(ay, py);
    Rgba out;
    if (converted) {
      const double* t0 = &columnTexels[static_cast<size_t>((ty.i0 - low) * 4)];
      const double* t1 = &columnTexels[static_cast<size_t>((ty.i1 - low) * 4)];
      // As Vertical: the alpha test is decided by the ends unless they straddle one half.
      if ((t0[3] >= 128.0) != (t1[3] >= 128.0) && Lerp(t0[3], t1[3], ty.f) < 127.5) continue;
      if (t0[3] < 128.0 && t1[3] < 128.0) continue;
      out = PackRgba(Shade(Lerp(t0[0], t1[0], ty.f), factors[0]),
                     Shade(Lerp(t0[1], t1[1], ty.f), factors[1]),
                     Shade(Lerp(t0[2], t1[2], ty.f), factors[2]), 255);
    } else if (!Vertical(texels[ty.i0], texels[ty.i1], ty.f, tint, out)) {
      continue;
    }
    for (Rgba *p = pixels + py * Canvas::kWidth + cols.first, *end = p + (cols.end - cols.first);
         p < end; ++p)
      *p = out;
  }
}

}  // namespace

void Canvas::DrawImageReference(const Image* image, float x, float y, int32_t frame) {
  const Rgba* texels = FrameOf(image, frame);
  if (!texels) return;
  const Axis ax = MakeAxis(x, image->width, scaleX_, image->filtered);
  const Axis ay = MakeAxis(y, image->height, scaleY_, image->filtered);
  const Tint tint = TintOf(Color());
  const int32_t w = image->width;
  for (int32_t py = 0; py < kHeight; ++py) {
    for (int32_t px = 0; px < kWidth; ++px) {
      if (!Covers(ax, px) || !Covers(ay, py)) continue;
      const Tap tx = TapAt(ax, px);
      const Tap ty = TapAt(ay, py);
      Rgba out;
      if (Bilinear(texels[ty.i0 * w + tx.i0], texels[ty.i0 * w + tx.i1], texels[ty.i1 * w + tx.i0],
                   texels[ty.i1 * w + tx.i1], tx.f, ty.f, tint, out))
        pixels_[static_cast<size_t>(py * kWidth + px)] = out;
    }
  }
}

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
    DrawColumn(buffer, texels, ay, rows, cols, tint);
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
    // Texel centres on pixel centres, untinted: a copy under the alpha test, column by
    // column since the images drawn this way are narrow and tall (the floor strip).
    for (int32_t px = cols.first; px < cols.end; ++px) {
      const Rgba* src = texels + colTaps[px].i0;
      Rgba* dst = buffer + px;
      for (int32_t py = rows.first; py < rows.end; ++py) {
        const Rgba p = src[rowTaps.taps[static_cast<size_t>(py)].i0 * w];
        if (AlphaOf(p) >= 128) dst[py * kWidth] = p | 0xFF000000u;
      }
    }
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
