// canvas_reference.cpp -- the image drawing rule evaluated pixel by pixel: the tests' yardstick
// for the fast paths, built into the tests alone.
#include "support/canvas_reference.h"

#include "canvas/sampling.h"

using namespace canvas_detail;

void DrawImageReference(Canvas& canvas, const Image* image, float x, float y, int32_t frame) {
  const Rgba* texels = FrameOf(image, frame);
  if (!texels) return;
  const Axis ax = MakeAxis(x, image->width, canvas.ScaleX(), image->filtered);
  const Axis ay = MakeAxis(y, image->height, canvas.ScaleY(), image->filtered);
  const Tint tint = TintOf(canvas.Color());
  const int32_t w = image->width;
  for (int32_t py = 0; py < Canvas::kHeight; ++py) {
    for (int32_t px = 0; px < Canvas::kWidth; ++px) {
      if (!Covers(ax, px) || !Covers(ay, py)) continue;
      const Tap tx = TapAt(ax, px);
      const Tap ty = TapAt(ay, py);
      Rgba out;
      if (Bilinear(texels[ty.i0 * w + tx.i0], texels[ty.i0 * w + tx.i1], texels[ty.i1 * w + tx.i0],
                   texels[ty.i1 * w + tx.i1], tx.f, ty.f, tint, out))
        canvas.Pixels()[py * Canvas::kWidth + px] = out;
    }
  }
}
