// canvas_scale.h -- the canvas placed in a larger picture by a whole-number scale, centred with
// black bars, and copied there into 32-bit pixels: what a window surface shows.
#pragma once

#include <cstdint>

#include "canvas/canvas.h"

// Where the canvas lands in a w x h picture: the largest whole scale that fits (at least 1) and
// the top-left corner of the centred canvas, the odd pixel of a bar's pair on the right or below.
struct Placement {
  int32_t scale = 1;
  int32_t x = 0;
  int32_t y = 0;
};
Placement PlaceCanvas(int32_t width, int32_t height);

// A picture position to a canvas position and back: the distance from the canvas's corner over the
// scale, rounded toward zero, so that less than a display pixel into a bar still reads as the edge.
int32_t PictureToCanvas(int32_t position, int32_t offset, int32_t scale);
int32_t CanvasToPicture(int32_t position, int32_t offset, int32_t scale);

// A 32-bit pixel layout: where each channel's byte goes in the pixel; `fill` is or-ed in
// (an alpha channel's mask, so the picture is opaque).
struct PixelLayout {
  int32_t redShift = 16;
  int32_t greenShift = 8;
  int32_t blueShift = 0;
  uint32_t fill = 0;
};
constexpr PixelLayout kXrgb8888{};

// Copies the canvas into the w x h picture at `pixels` (rows `pitch` bytes apart) as `place`
// says; only the canvas's rectangle is written, clipped to the picture.
void CopyScaled(const Canvas& canvas, const Placement& place, const PixelLayout& layout, void* pixels,
                int32_t pitch, int32_t width, int32_t height);
