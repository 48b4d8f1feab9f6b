// font.h -- the built-in 8 x 16 bitmap font for the character codes 32..127.
#pragma once

#include <cstdint>

inline constexpr int32_t kGlyphWidth = 8;
inline constexpr int32_t kGlyphHeight = 16;
inline constexpr int32_t kFirstGlyph = 32;
inline constexpr int32_t kLastGlyph = 127;

// True for the codes the font has a glyph for.
constexpr bool HasGlyph(int32_t code) { return code >= kFirstGlyph && code <= kLastGlyph; }

// Row `row` (0 at the top) of the glyph for `code`, its leftmost pixel in the
// highest bit; 0 for codes without a glyph and rows outside 0..15.
uint8_t GlyphRow(int32_t code, int32_t row);
