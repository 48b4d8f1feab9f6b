// frame.h -- one frame's picture: the view of the level with the status overlay over it.
#pragma once

#include <cstdint>

#include "canvas/canvas.h"
#include "level/level.h"
#include "player/viewer.h"
#include "render/atlas.h"
#include "render/overlay.h"

// Everything a frame shows. The loop, the tools, the benchmarks and the tests all draw
// through DrawFrame, so a stage added here shows up everywhere at once.
struct FrameScene {
  const Grid& grid;
  const Atlas& atlas;
  TViewer viewer;
  int32_t fps = 0;
  PointerPosition pointer;
};

// Draws the view and the overlay of `scene` over what `canvas` holds (a cleared back
// buffer in every frame but the first).
void DrawFrame(const FrameScene& scene, Canvas& canvas);
