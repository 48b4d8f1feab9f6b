// screen_text.h -- reads a line of built-in-font text back off the canvas, for tests.
#pragma once

#include <cstdint>
#include <string>

#include "canvas/canvas.h"
#include "canvas/font.h"

// The characters of the unscaled text row whose cells start at (0, top): a cell
// reads as the glyph whose ink is exactly its pixels of colour `ink`, '?' when no
// glyph matches. Trailing blanks are dropped.
inline std::string ReadLine(const Canvas& canvas, int32_t top, Rgba ink = PackRgba(255, 255, 255)) {
  std::string line;
  for (int32_t cell = 0; cell * kGlyphWidth < Canvas::kWidth; ++cell) {
    uint8_t rows[kGlyphHeight] = {};
    for (int32_t gy = 0; gy < kGlyphHeight; ++gy) {
      for (int32_t gx = 0; gx < kGlyphWidth; ++gx) {
        if (canvas.Pixel(cell * kGlyphWidth + gx, top + gy) == ink) rows[gy] |= static_cast<uint8_t>(0x80 >> gx);
      }
    }
    char read = '?';
    for (int32_t code = kFirstGlyph; code <= kLastGlyph && read == '?'; ++code) {
      bool same = true;
      for (int32_t gy = 0; gy < kGlyphHeight && same; ++gy) same = GlyphRow(code, gy) == rows[gy];
      if (same) read = static_cast<char>(code);
    }
    line += read;
  }
  return line.substr(0, line.find_last_not_of(' ') + 1);
}
