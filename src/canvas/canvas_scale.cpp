// canvas_scale.cpp -- the canvas copied into a larger picture by a whole-number scale.
#include "canvas/canvas_scale.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

Placement PlaceCanvas(int32_t width, int32_t height) {
  constexpr int32_t w = Canvas::kWidth;
  constexpr int32_t h = Canvas::kHeight;
  // The narrower side decides; the aspects are compared in single precision, so a picture within
  // rounding of 4:3 goes by its height.
  const bool wider = static_cast<float>(w) / h > static_cast<float>(width) / static_cast<float>(height);
  const int32_t scale = std::max(wider ? width / w : height / h, 1);
  return {scale, (width - w * scale) / 2, (height - h * scale) / 2};
}

int32_t PictureToCanvas(int32_t position, int32_t offset, int32_t scale) { return (position - offset) / scale; }

int32_t CanvasToPicture(int32_t position, int32_t offset, int32_t scale) { return position * scale + offset; }

namespace {

uint32_t Convert(Rgba p, const PixelLayout& layout) {
  return (RedOf(p) << layout.redShift) | (GreenOf(p) << layout.greenShift) | (BlueOf(p) << layout.blueShift) |
         layout.fill;
}

// One canvas row in the picture's layout, columns [first, last).
void ConvertRow(const Rgba* from, uint32_t* to, int32_t first, int32_t last, const PixelLayout& layout) {
  int32_t x = first;
#if defined(__SSE2__)
  if (layout.redShift == 16 && layout.greenShift == 8 && layout.blueShift == 0) {
    // R and B trade places, G stays: four pixels at a time.
    const __m128i low = _mm_set1_epi32(0xFF);
    const __m128i middle = _mm_set1_epi32(0xFF00);
    const __m128i fill = _mm_set1_epi32(static_cast<int>(layout.fill));
    for (; x + 4 <= last; x += 4) {
      const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
      const __m128i red = _mm_slli_epi32(_mm_and_si128(p, low), 16);
      const __m128i blue = _mm_and_si128(_mm_srli_epi32(p, 16), low);
      const __m128i out = _mm_or_si128(_mm_or_si128(red, blue), _mm_or_si128(_mm_and_si128(p, middle), fill));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x - first), out);
    }
  }
#endif
  for (; x < last; ++x) to[x - first] = Convert(from[x], layout);
}

}  // namespace

void CopyScaled(const Canvas& canvas, const Placement& place, const PixelLayout& layout, void* pixels,
                int32_t pitch, int32_t width, int32_t height) {
  const int32_t s = place.scale;
  // The canvas columns and rows that land inside the picture, at least partly.
  const auto firstVisible = [s](int32_t offset) { return offset >= 0 ? 0 : (-offset) / s; };
  const auto endVisible = [s](int32_t offset, int32_t size, int32_t count) {
    return offset >= size ? 0 : std::min(count, (size - offset + s - 1) / s);
  };
  const int32_t x0 = firstVisible(place.x);
  const int32_t x1 = endVisible(place.x, width, Canvas::kWidth);
  const int32_t y0 = firstVisible(place.y);
  const int32_t y1 = endVisible(place.y, height, Canvas::kHeight);
  if (x0 >= x1 || y0 >= y1) return;
  // The picture's columns [left, right) that the visible canvas columns cover.
  const int32_t left = std::max(place.x + x0 * s, 0);
  const int32_t right = std::min(place.x + x1 * s, width);

  std::array<uint32_t, Canvas::kWidth> converted;
  auto* base = static_cast<uint8_t*>(pixels);
  for (int32_t cy = y0; cy < y1; ++cy) {
    ConvertRow(canvas.Pixels() + cy * Canvas::kWidth, converted.data(), x0, x1, layout);
    const int32_t top = std::max(place.y + cy * s, 0);
    const int32_t bottom = std::min(place.y + (cy + 1) * s, height);
    auto* row = reinterpret_cast<uint32_t*>(base + static_cast<ptrdiff_t>(top) * pitch) + left;
    if (s == 1) {
      std::memcpy(row, converted.data(), static_cast<size_t>(right - left) * sizeof(uint32_t));
    } else {
      // The first picture row by repeating each pixel, the others copies of it.
      int32_t px = left;
      for (int32_t cx = x0; cx < x1; ++cx) {
        const int32_t end = std::min(place.x + (cx + 1) * s, right);
        const uint32_t value = converted[static_cast<size_t>(cx - x0)];
        for (; px < end; ++px) row[px - left] = value;
      }
    }
    for (int32_t y = top + 1; y < bottom; ++y) {
      std::memcpy(base + static_cast<ptrdiff_t>(y) * pitch + static_cast<ptrdiff_t>(left) * 4, row,
                  static_cast<size_t>(right - left) * sizeof(uint32_t));
    }
  }
}
