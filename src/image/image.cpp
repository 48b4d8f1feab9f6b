// image.cpp -- creating images and the mask rule.
#include "image/image.h"

namespace {

// Larger than any image the program uses; keeps a bad size from asking for gigabytes.
constexpr int64_t kMaxImagePixels = int64_t{4096} * 4096;

}  // namespace

std::unique_ptr<Image> CreateImage(int32_t width, int32_t height, int32_t frameCount) {
  if (width <= 0 || height <= 0 || frameCount <= 0) return nullptr;
  const int64_t pixels = int64_t{width} * height;
  if (pixels > kMaxImagePixels || pixels * frameCount > kMaxImagePixels) return nullptr;
  auto image = std::make_unique<Image>();
  image->width = width;
  image->height = height;
  image->frames.assign(static_cast<size_t>(frameCount),
                       std::vector<Rgba>(static_cast<size_t>(pixels), PackRgba(0, 0, 0, 0)));
  return image;
}

void ApplyMask(std::vector<Rgba>& pixels) {
  for (Rgba& p : pixels) {
    const Rgba rgb = p & 0x00FFFFFFu;
    p = rgb == 0 ? PackRgba(0, 0, 0, 0) : rgb | 0xFF000000u;
  }
}
