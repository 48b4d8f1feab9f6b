// image.h -- a picture read off a screen, and a rectangle in one.
#pragma once

#include <cstdint>
#include <vector>

namespace harness {

// Row by row, R | G << 8 | B << 16 | 255 << 24.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;

  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x]; }
};

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;

  int CentreX() const { return x + width / 2; }
  int CentreY() const { return y + height / 2; }
  bool operator==(const Rect&) const = default;
};

}  // namespace harness
