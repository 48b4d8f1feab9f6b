// frame.cpp -- the frame's drawing stages, in order.
#include "app/frame.h"

#include "render/view.h"

void DrawFrame(const FrameScene& scene, Canvas& canvas) {
  DrawView(scene.viewer, scene.grid, scene.atlas, canvas);                   // the level seen from the viewer
  DrawOverlay(scene.fps, scene.viewer.yaw, scene.pointer, canvas);           // status line and pointer dot
}
