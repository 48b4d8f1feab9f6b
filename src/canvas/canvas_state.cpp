// canvas_state.cpp -- the back buffer's clearing and the drawing state.
#include <algorithm>

#include "canvas/canvas.h"

// Clears the pixels to opaque black and stores the scale and colour that later draws read.
Canvas::Canvas() { Clear(); }

void Canvas::Clear() { pixels_.fill(PackRgba(0, 0, 0)); }

void Canvas::SetScale(float sx, float sy) {
  scaleX_ = sx;
  scaleY_ = sy;
}

void Canvas::SetColor(int32_t r, int32_t g, int32_t b) {
  // Clamped before narrowing: 300 becomes 255, where the cast alone would give 44.
  red_ = static_cast<uint8_t>(std::clamp(r, 0, 255));
  green_ = static_cast<uint8_t>(std::clamp(g, 0, 255));
  blue_ = static_cast<uint8_t>(std::clamp(b, 0, 255));
}
