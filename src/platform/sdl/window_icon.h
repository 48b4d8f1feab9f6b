// window_icon.h -- the program's icon for its window, made at build time by tools/gen_icons.
#pragma once

#include <cstdint>

extern const int32_t kWindowIconSize;  // width and height in pixels
extern const uint8_t kWindowIconRgba[];  // rows top to bottom; R, G, B, A per pixel
