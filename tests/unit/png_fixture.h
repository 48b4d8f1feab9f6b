// png_fixture.h -- small PNG files written by libpng for decoding and atlas tests.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <vector>

#include "image/image.h"

// Write callback for libpng, which hands over the file in consecutive pieces. The io pointer is
// the vector that EncodePng registered, so appending each piece in turn rebuilds the file.
inline void AppendPngBytes(png_structp png, png_bytep data, size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// A PNG of the given layout; `rows` holds the packed samples, top row first.
inline std::vector<uint8_t> EncodePng(uint32_t w, uint32_t h, int depth, int colorType,
                                      const std::vector<uint8_t>& rows,
                                      const std::vector<png_color>& palette = {},
                                      const std::vector<uint8_t>& trns = {}) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back to this point. The test is then marked as failed and
  // the caller gets an empty file.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    ADD_FAILURE() << "could not encode the fixture";
    return {};
  }
  png_set_write_fn(png, &out, AppendPngBytes, nullptr);
  png_set_IHDR(png, info, w, h, depth, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // The palette and transparency must be set before png_write_info, which writes them out ahead of
  // the image data.
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  if (!trns.empty()) png_set_tRNS(png, info, trns.data(), static_cast<int>(trns.size()), nullptr);
  png_write_info(png, info);
  // All rows have the same length, so it follows from the total: 4 bytes of 8-bit grey and alpha
  // over 2 rows give 2 a row. h must not be 0.
  const size_t rowBytes = rows.size() / h;
  for (uint32_t y = 0; y < h; ++y) png_write_row(png, rows.data() + y * rowBytes);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// An 8-bit RGB file of the pixels (alpha ignored).
inline std::vector<uint8_t> EncodeRgb(uint32_t w, uint32_t h, const std::vector<Rgba>& pixels) {
  std::vector<uint8_t> rows;
  for (Rgba p : pixels)
    rows.insert(rows.end(), {uint8_t(RedOf(p)), uint8_t(GreenOf(p)), uint8_t(BlueOf(p))});
  return EncodePng(w, h, 8, PNG_COLOR_TYPE_RGB, rows);
}
