// overlay.cpp -- the status line and the pointer dot.
#include "render/overlay.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

size_t StatusText(int32_t fps, float yaw, char* out, size_t size) {
  // The # flag keeps trailing zeros, so a yaw of 0 prints as 0.00000000.
  const int length = std::snprintf(out, size, "FPS: %d | PYAW: %#.9g", static_cast<int>(fps),
                                   static_cast<double>(yaw));
  return length > 0 ? static_cast<size_t>(length) : 0;
}

void DrawOverlay(int32_t fps, float yaw, PointerPosition pointer, Canvas& canvas) {
  char line[kStatusTextSize];
  const size_t length = StatusText(fps, yaw, line, sizeof line);
  // The length counts characters that were cut off too, so it is capped at 47, the most `line`
  // holds before its end mark.
  canvas.DrawText(0.0f, 0.0f, std::string_view(line, std::min(length, sizeof line - 1)));
  // Box corner and size, not centre: pointer (160, 120) fills (159, 119) to (161, 121).
  canvas.FillEllipse(static_cast<float>(pointer.x - 1), static_cast<float>(pointer.y - 1), 2.0f, 2.0f);
}
