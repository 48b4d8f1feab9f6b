// canvas_reference.h -- the image drawing rule evaluated pixel by pixel, without shortcuts.
#pragma once

#include <cstdint>

#include "canvas/canvas.h"

// Draws as Canvas::DrawImage does, testing every pixel of the buffer against the rule: the
// yardstick the fast paths are tested against, far too slow for a frame.
void DrawImageReference(Canvas& canvas, const Image* image, float x, float y, int32_t frame = 0);
