// png_decode.h -- PNG files held in memory decoded to RGBA pixels with libpng.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "image/image.h"

// Larger images are refused as malformed; the program's largest is 2 x 350.
inline constexpr uint32_t kMaxPngDimension = 4096;

struct DecodedPng {
  int32_t width = 0;
  int32_t height = 0;
  // True when the file carries alpha (an alpha channel or a transparency chunk).
  bool hasAlpha = false;
  std::vector<Rgba> pixels;  // top row first; opaque where the file has no alpha
};

// Decodes with PNG_TRANSFORM_STRIP_16 | PNG_TRANSFORM_EXPAND and no gamma handling.
// Malformed or truncated data gives false and, if `error` is given, a message.
bool DecodePng(const uint8_t* data, size_t size, DecodedPng& out, std::string* error = nullptr);
