// frame.cpp -- the frame's drawing stages, in order.
#include "app/frame.h"

#include "render/view.h"

void DrawFrame(const FrameScene& scene, Canvas& canvas) {
  DrawView(scene.viewer, scene.grid, scene.atlas, canvas);
  DrawOverlay(scene.fps, scene.viewer.yaw, scene.pointer, canvas);  // over the view
}
