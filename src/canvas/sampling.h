// sampling.h -- internal to the canvas: the drawing rule's axes, taps and mixes, shared by the
// general path and the fast paths so that both compute the same numbers the same way.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "canvas/canvas.h"

namespace canvas_detail {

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

inline Axis MakeAxis(float position, int32_t texels, float scale, bool filtered) {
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
inline bool Covers(const Axis& axis, int32_t pixel) {
  const double centre = pixel + 0.5;
  return centre >= axis.lo && centre < axis.hi;
}

struct Span {
  int32_t first = 0;
  int32_t end = 0;
};

// The covered pixels within 0 .. size - 1, found without walking off-screen ones.
inline Span CoveredSpan(const Axis& axis, int32_t size) {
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

// u * w for the pixel's centre, with u = (centre - origin) / extent written as
// (centre - origin) / scale so that an unscaled or doubled draw at a whole pixel lands exactly
// on texel centres.
[[gnu::always_inline]] inline double TexelPosition(const Axis& axis, int32_t pixel) {
  return (pixel + 0.5 - axis.origin) * axis.inverseScale;
}

// s = u * w - 0.5 clamped to [-1, texels], and floor(s): the pair is floor(s) and floor(s) + 1,
// each clamped to the edge texels, mixed by s - floor(s).
[[gnu::always_inline]] inline int32_t ClampAndFloor(double& s, int32_t texels) {
  const double n = texels;
  if (!(s >= -1.0)) s = -1.0;  // also catches NaN
  if (s > n) s = n;
  // floor without a library call: truncate, then step down for negative fractions.
  int32_t i = static_cast<int32_t>(s);
  i -= s < i;
  return i;
}

// Linear sampling at s = u * w - 0.5.
[[gnu::always_inline]] inline Tap FilteredTap(double s, int32_t texels) {
  const int32_t last = texels - 1;
  const int32_t i = ClampAndFloor(s, texels);
  return {std::clamp(i, 0, last), std::clamp(i + 1, 0, last), s - i};
}

[[gnu::always_inline]] inline Tap TapAt(const Axis& axis, int32_t pixel) {
  const double uw = TexelPosition(axis, pixel);
  if (!axis.filtered) {
    const int32_t last = axis.texels - 1;
    double s = uw;
    if (!(s >= 0.0)) s = 0.0;  // also catches NaN
    if (s > last) s = last;
    const auto i = static_cast<int32_t>(s);
    return {i, i, 0.0};
  }
  return FilteredTap(uw - 0.5, axis.texels);
}

// Written as a + (b - a) f so that equal texels or a zero weight give a exactly;
// the fast paths depend on that.
inline double Lerp(double a, double b, double f) { return a + (b - a) * f; }

inline double Channel(Rgba p, int shift) { return static_cast<double>((p >> shift) & 0xFFu); }

// Tinted by colour / 255 (the factor) and rounded to the nearest 8-bit value.
inline uint32_t Shade(double value, double factor) {
  return static_cast<uint32_t>(value * factor + 0.5);
}

struct Tint {
  double r, g, b;
};

inline Tint TintOf(Rgba colour) {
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

inline const Rgba* FrameOf(const Image* image, int32_t frame) {
  if (!image || image->width <= 0 || image->height <= 0) return nullptr;
  if (frame < 0 || static_cast<size_t>(frame) >= image->frames.size()) return nullptr;
  const std::vector<Rgba>& pixels = image->frames[static_cast<size_t>(frame)];
  if (pixels.size() != static_cast<size_t>(image->width) * static_cast<size_t>(image->height))
    return nullptr;
  return pixels.data();
}

// Fast paths (canvas_fast.cpp). A one-texel-wide image over the covered rows and columns.
void DrawColumnImage(Rgba* pixels, const Rgba* texels, const Axis& ay, Span rows, Span cols, Tint tint);
// Texel centres on pixel centres, untinted: a copy of the covered rows and columns under the
// alpha test.
void CopyImageOnTexels(Rgba* buffer, const Rgba* texels, int32_t w, const Tap* rowTaps,
                       const Tap* colTaps, Span rows, Span cols);

}  // namespace canvas_detail
