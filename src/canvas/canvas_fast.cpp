// canvas_fast.cpp -- the drawing rule's fast paths for the view: column images drawn in runs
// and pairs of texels (two rows at a time with SSE2), and unscaled images copied.
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "canvas/sampling.h"

namespace canvas_detail {
namespace {

// Rows of a column draw that mix the same two different texels: floor(s) is k for each,
// and s lies within the edge clamps, so a row belongs to the run while its unclamped s stays
// in [k, k + 1), and its weight is s - k, the same numbers TapAt gives.
struct ColumnRun {
  double k, kNext;
  double r0, g0, b0, a0;
  double dr, dg, db, da;  // second texel minus first, as Lerp forms them
};

// Byte values as doubles: a look-up instead of four conversions per texel.
constexpr auto kByteValues = [] {
  std::array<double, 256> values{};
  for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<double>(i);
  return values;
}();

[[gnu::always_inline]] inline ColumnRun RunOf(const Tap& tap, Rgba top, Rgba bottom) {
  const auto channel = [](Rgba p, int shift) { return kByteValues[(p >> shift) & 0xFFu]; };
  const double r0 = channel(top, 0), g0 = channel(top, 8), b0 = channel(top, 16);
  const double a0 = channel(top, 24);
  const double k = tap.i0;
  return {k,
          k + 1.0,
          r0,
          g0,
          b0,
          a0,
          channel(bottom, 0) - r0,
          channel(bottom, 8) - g0,
          channel(bottom, 16) - b0,
          channel(bottom, 24) - a0};
}

#if defined(__SSE2__)
constexpr double kPairsBelow = 0.25;  // inverse scale under which runs go two rows at a time

// Opaque runs two rows at a time: the scalar loop's operations, in the same order, on pairs.
// Returns the first row not drawn, where the scalar loop carries on.
template <typename Store>
int32_t MixRunInPairs(const Store& store, int32_t py, int32_t end, const Axis& ay,
                      const ColumnRun& run, Tint tint) {
  const __m128d origin = _mm_set1_pd(ay.origin);
  const __m128d inverseScale = _mm_set1_pd(ay.inverseScale);
  const __m128d half = _mm_set1_pd(0.5);
  const __m128d two = _mm_set1_pd(2.0);
  const __m128d k = _mm_set1_pd(run.k);
  const __m128d kNext = _mm_set1_pd(run.kNext);
  const __m128i opaque = _mm_set1_epi32(static_cast<int32_t>(0xFF000000u));
  __m128d centre = _mm_set_pd(py + 1.5, py + 0.5);
  for (; py + 1 < end; py += 2, centre = _mm_add_pd(centre, two)) {
    // (centre - origin) * inverseScale - 0.5, as TexelPosition(...) - 0.5.
    const __m128d s = _mm_sub_pd(_mm_mul_pd(_mm_sub_pd(centre, origin), inverseScale), half);
    if (_mm_movemask_pd(_mm_and_pd(_mm_cmpge_pd(s, k), _mm_cmplt_pd(s, kNext))) != 3) break;
    const __m128d f = _mm_sub_pd(s, k);
    const auto shade = [&](double a, double d, double factor) {
      const __m128d mixed = _mm_add_pd(_mm_set1_pd(a), _mm_mul_pd(_mm_set1_pd(d), f));
      return _mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(mixed, _mm_set1_pd(factor)), half));
    };
    const __m128i colours =
        _mm_or_si128(_mm_or_si128(shade(run.r0, run.dr, tint.r),
                                  _mm_slli_epi32(shade(run.g0, run.dg, tint.g), 8)),
                     _mm_or_si128(_mm_slli_epi32(shade(run.b0, run.db, tint.b), 16), opaque));
    store(py, static_cast<Rgba>(_mm_cvtsi128_si32(colours)));
    store(py + 1, static_cast<Rgba>(_mm_cvtsi128_si32(_mm_srli_si128(colours, 4))));
  }
  return py;
}
#endif

// Covered pixels of one row of a column draw; kFixedWidth 0 means any width.
template <int32_t kFixedWidth>
struct RowStore {
  Rgba* left;  // first covered pixel of row 0
  int32_t width;
  void operator()(int32_t py, Rgba colour) const {
    Rgba* p = left + py * Canvas::kWidth;
    const int32_t n = kFixedWidth ? kFixedWidth : width;
    for (int32_t i = 0; i < n; ++i) p[i] = colour;
  }
};

// Channels of the pair a floor(s) mixes, and their differences, as Lerp forms them.
struct PairValues {
  double r, g, b, dr, dg, db;
};
constexpr int32_t kMaxPairs = 132;        // a 128-texel column with its two clamped ends
constexpr double kPairValuesFrom = 0.25;  // inverse scale: runs shorter than four rows
constexpr double kRowByRowAbove = 2.0;    // inverse scale: more than two texels to a row

#if defined(__SSE2__)
// DrawOpaqueByPairs's row loop two rows at a time: the same operations in the same order,
// on pairs. Returns the first row not drawn.
template <typename Store>
int32_t MixRowsInPairs(const Store& store, int32_t py, int32_t end, const Axis& ay,
                       const PairValues* pairs, int32_t low, Tint tint) {
  const __m128d origin = _mm_set1_pd(ay.origin);
  const __m128d inverseScale = _mm_set1_pd(ay.inverseScale);
  const __m128d half = _mm_set1_pd(0.5);
  const __m128d one = _mm_set1_pd(1.0);
  const __m128d two = _mm_set1_pd(2.0);
  const __m128d minusOne = _mm_set1_pd(-1.0);
  const __m128d n = _mm_set1_pd(ay.texels);
  const __m128d red = _mm_set1_pd(tint.r);
  const __m128d green = _mm_set1_pd(tint.g);
  const __m128d blue = _mm_set1_pd(tint.b);
  const __m128i opaque = _mm_set1_epi32(static_cast<int32_t>(0xFF000000u));
  __m128d centre = _mm_set_pd(py + 1.5, py + 0.5);
  for (; py + 1 < end; py += 2, centre = _mm_add_pd(centre, two)) {
    // TexelPosition(...) - 0.5, then ClampAndFloor: max and min give the bound for NaN and
    // for s equal to the bound, as the comparisons there do.
    __m128d s = _mm_sub_pd(_mm_mul_pd(_mm_sub_pd(centre, origin), inverseScale), half);
    s = _mm_min_pd(_mm_max_pd(s, minusOne), n);
    const __m128d truncated = _mm_cvtepi32_pd(_mm_cvttpd_epi32(s));
    const __m128d i = _mm_sub_pd(truncated, _mm_and_pd(_mm_cmplt_pd(s, truncated), one));
    const __m128d f = _mm_sub_pd(s, i);
    const __m128i index = _mm_cvttpd_epi32(i);
    const PairValues& v0 = pairs[_mm_cvtsi128_si32(index) - low];
    const PairValues& v1 = pairs[_mm_cvtsi128_si32(_mm_srli_si128(index, 4)) - low];
    const auto shade = [&](double a0, double a1, double d0, double d1, __m128d factor) {
      const __m128d mixed = _mm_add_pd(_mm_set_pd(a1, a0), _mm_mul_pd(_mm_set_pd(d1, d0), f));
      return _mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(mixed, factor), half));
    };
    const __m128i r = shade(v0.r, v1.r, v0.dr, v1.dr, red);
    const __m128i g = shade(v0.g, v1.g, v0.dg, v1.dg, green);
    const __m128i b = shade(v0.b, v1.b, v0.db, v1.db, blue);
    const __m128i colours = _mm_or_si128(_mm_or_si128(r, _mm_slli_epi32(g, 8)),
                                         _mm_or_si128(_mm_slli_epi32(b, 16), opaque));
    store(py, static_cast<Rgba>(_mm_cvtsi128_si32(colours)));
    store(py + 1, static_cast<Rgba>(_mm_cvtsi128_si32(_mm_srli_si128(colours, 4))));
  }
  return py;
}
#endif

// Opaque columns whose rows each mix a different pair or nearly so: per-draw pair values
// and no branches per row. False, drawing nothing, when the column does not qualify.
template <typename Store>
bool DrawOpaqueByPairs(const Store& store, const Rgba* texels, const Axis& ay, Span rows,
                       Tint tint) {
  double sFirst = TexelPosition(ay, rows.first) - 0.5;
  double sLast = TexelPosition(ay, rows.end - 1) - 0.5;
  const int32_t iFirst = ClampAndFloor(sFirst, ay.texels);
  const int32_t iLast = ClampAndFloor(sLast, ay.texels);
  // floor(s) moves one way along the rows, so these two bound it.
  const int32_t low = std::min(iFirst, iLast);
  const int32_t high = std::max(iFirst, iLast);
  if (high - low >= kMaxPairs) return false;
  const int32_t last = ay.texels - 1;
  const int32_t firstTexel = std::max(low, 0);
  const int32_t lastTexel = std::min(high + 1, last);
  for (int32_t i = firstTexel; i <= lastTexel; ++i)
    if (AlphaOf(texels[i]) < 128) return false;
  PairValues pairs[kMaxPairs];
  const auto channel = [](Rgba p, int shift) { return kByteValues[(p >> shift) & 0xFFu]; };
  for (int32_t i = low; i <= high; ++i) {
    const Rgba top = texels[std::clamp(i, 0, last)];
    const Rgba bottom = texels[std::clamp(i + 1, 0, last)];
    const double r = channel(top, 0), g = channel(top, 8), b = channel(top, 16);
    pairs[i - low] = {r, g, b, channel(bottom, 0) - r, channel(bottom, 8) - g,
                      channel(bottom, 16) - b};
  }
  int32_t py = rows.first;
#if defined(__SSE2__)
  py = MixRowsInPairs(store, py, rows.end, ay, pairs, low, tint);
#endif
  for (; py < rows.end; ++py) {
    double s = TexelPosition(ay, py) - 0.5;
    const int32_t i = ClampAndFloor(s, ay.texels);
    const double f = s - i;
    const PairValues& v = pairs[i - low];
    store(py, PackRgba(Shade(v.r + v.dr * f, tint.r), Shade(v.g + v.dg * f, tint.g),
                       Shade(v.b + v.db * f, tint.b), 255));
  }
  return true;
}

// A one-texel-wide image over the covered rows and columns: one colour per row. The rows
// go in runs that mix the same two texels; within a run the texel values, their differences
// and the alpha test's outcome at the ends are fixed, so a row costs its weight and the mix.
template <int32_t kFixedWidth>
void DrawColumn(Rgba* pixels, const Rgba* texels, const Axis& ay, Span rows, Span cols, Tint tint) {
  const RowStore<kFixedWidth> store{pixels + cols.first, cols.end - cols.first};
  int32_t py = rows.first;
  if (ay.inverseScale > kRowByRowAbove) {
    // Several texels to a row: every row mixes its own pair, so sample each as it is.
    for (; py < rows.end; ++py) {
      const Tap tap = TapAt(ay, py);
      Rgba out;
      if (Vertical(texels[tap.i0], texels[tap.i1], tap.f, tint, out)) store(py, out);
    }
    return;
  }
  if (!ay.filtered) {
    // Nearest texel: one colour until the tap moves to another.
    while (py < rows.end) {
      const Tap tap = TapAt(ay, py);
      Rgba out = 0;
      const bool drawn = Vertical(texels[tap.i0], texels[tap.i0], 0.0, tint, out);
      do {
        if (drawn) store(py, out);
      } while (++py < rows.end && TapAt(ay, py).i0 == tap.i0);
    }
    return;
  }
  // Short runs cost a mispredicted branch each; pair values per draw avoid that.
  if (ay.inverseScale >= kPairValuesFrom && DrawOpaqueByPairs(store, texels, ay, rows, tint))
    return;
  // Each row's s is worked out once, here or in a run, as TapAt works it out.
  double s = TexelPosition(ay, py) - 0.5;
  for (;;) {
    const Tap tap = FilteredTap(s, ay.texels);
    const Rgba top = texels[tap.i0];
    const Rgba bottom = texels[tap.i1];
    if (tap.i0 == tap.i1) {
      // Clamped to an edge texel: a mix of equal ends is that end exactly, so one colour
      // until the tap moves.
      Rgba out = 0;
      const bool drawn = Vertical(top, bottom, tap.f, tint, out);
      for (;;) {
        if (drawn) store(py, out);
        if (++py == rows.end) return;
        s = TexelPosition(ay, py) - 0.5;
        const Tap next = FilteredTap(s, ay.texels);
        if (next.i0 != tap.i0 || next.i1 != tap.i1) break;
      }
      continue;
    }
    const ColumnRun run = RunOf(tap, top, bottom);
    const bool opaque0 = AlphaOf(top) >= 128;
    const bool opaque1 = AlphaOf(bottom) >= 128;
    const bool straddles = opaque0 != opaque1;
    const bool hidden = !opaque0 && !opaque1;
#if defined(__SSE2__)
    // Pairs pay where runs are long: several rows to a texel.
    if (opaque0 && opaque1 && ay.inverseScale < kPairsBelow) {
      py = MixRunInPairs(store, py, rows.end, ay, run, tint);
      if (py == rows.end) return;
      s = TexelPosition(ay, py) - 0.5;
    }
#endif
    while (s >= run.k && s < run.kNext) {
      const double f = s - run.k;
      if (!hidden && !(straddles && run.a0 + run.da * f < 127.5))
        store(py, PackRgba(Shade(run.r0 + run.dr * f, tint.r), Shade(run.g0 + run.dg * f, tint.g),
                           Shade(run.b0 + run.db * f, tint.b), 255));
      if (++py == rows.end) return;
      s = TexelPosition(ay, py) - 0.5;
    }
  }
}

// Texel centres on pixel centres, untinted: a copy under the alpha test. kFixedWidth 0 means
// any width; the view's floor strip is two pixels wide.
template <int32_t kFixedWidth>
void CopyOnTexels(Rgba* buffer, const Rgba* texels, int32_t w, const Tap* rowTaps,
                  const Tap* colTaps, Span rows, Span cols) {
  const int32_t width = kFixedWidth ? kFixedWidth : cols.end - cols.first;
  Rgba* dst = buffer + rows.first * Canvas::kWidth + cols.first;
  if (kFixedWidth == 2 && colTaps[cols.first + 1].i0 == colTaps[cols.first].i0 + 1) {
    // Two neighbouring texels to two pixels: both pass the alpha test when both alpha bytes
    // have their top bit set, and then go as one 8-byte copy.
    constexpr uint64_t kAlphaTops = 0x8000000080000000u;
    constexpr uint64_t kOpaque = 0xFF000000FF000000u;
    const int32_t offset = colTaps[cols.first].i0;
    for (int32_t py = rows.first; py < rows.end; ++py, dst += Canvas::kWidth) {
      const Rgba* src = texels + rowTaps[py].i0 * w + offset;
      uint64_t pair;
      std::memcpy(&pair, src, sizeof pair);
      if ((pair & kAlphaTops) == kAlphaTops) {
        pair |= kOpaque;
        std::memcpy(dst, &pair, sizeof pair);
      } else {
        for (int32_t i = 0; i < 2; ++i)
          if (AlphaOf(src[i]) >= 128) dst[i] = src[i] | 0xFF000000u;
      }
    }
    return;
  }
  for (int32_t py = rows.first; py < rows.end; ++py, dst += Canvas::kWidth) {
    const Rgba* src = texels + rowTaps[py].i0 * w;
    for (int32_t i = 0; i < width; ++i) {
      const Rgba p = src[colTaps[cols.first + i].i0];
      if (AlphaOf(p) >= 128) dst[i] = p | 0xFF000000u;
    }
  }
}

}  // namespace

void DrawColumnImage(Rgba* pixels, const Rgba* texels, const Axis& ay, Span rows, Span cols, Tint tint) {
  if (cols.end - cols.first == 2)
    DrawColumn<2>(pixels, texels, ay, rows, cols, tint);
  else
    DrawColumn<0>(pixels, texels, ay, rows, cols, tint);
}

void CopyImageOnTexels(Rgba* buffer, const Rgba* texels, int32_t w, const Tap* rowTaps,
                       const Tap* colTaps, Span rows, Span cols) {
  if (cols.end - cols.first == 2)
    CopyOnTexels<2>(buffer, texels, w, rowTaps, colTaps, rows, cols);
  else
    CopyOnTexels<0>(buffer, texels, w, rowTaps, colTaps, rows, cols);
}

}  // namespace canvas_detail
