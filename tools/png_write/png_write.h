// png_write.h -- the tools' PNG writer: plain rows, no time or text chunks, so the same pixels
// always give the same bytes (the committed images are checked byte for byte).
#pragma once

#include <png.h>

#include <cstddef>

// Writes `height` rows of `rowBytes` from `rows` as an 8-bit PNG of `colorType`, with `palette`
// (or none) and the zlib `compression` level (-1: zlib's default). False on any failure.
bool WritePng(const char* path, int width, int height, int colorType, const unsigned char* rows,
              size_t rowBytes, int compression, const png_color* palette = nullptr, int paletteSize = 0);
