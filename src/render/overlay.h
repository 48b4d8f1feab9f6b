// overlay.h -- the status line and the pointer dot drawn over the view.
#pragma once

#include <cstddef>
#include <cstdint>

#include "canvas/canvas.h"
#include "player/mouse.h"

// Room for the longest status line: "FPS: " + 11 + " | PYAW: " + 15 characters and the end mark.
inline constexpr size_t kStatusTextSize = 48;

// Writes "FPS: <fps> | PYAW: <yaw>" into `out` (yaw widened to double, "%#.9g"),
// cut to fit and always terminated; the length of the whole line.
size_t StatusText(int32_t fps, float yaw, char* out, size_t size);

// Draws the status line at (0, 0) and a dot of radius 1 at `pointer`, in the
// scale and colour in force (the view leaves (1, 1) and white); changes neither.
void DrawOverlay(int32_t fps, float yaw, PointerPosition pointer, Canvas& canvas);
