// render_view.cpp -- draws one frame on the headless backend and writes it as a PNG.
//   render_view x y yaw horizon [out.png]
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/frame.h"
#include "app/program.h"
#include "platform/headless/headless.h"
#include "png_write.h"

namespace {

// The picture as 8-bit RGB: the back buffer has no alpha.
bool WriteCanvasPng(const char* path, const Canvas& canvas) {
  std::vector<unsigned char> rgb;
  rgb.reserve(Canvas::kWidth * Canvas::kHeight * 3);
  for (int32_t y = 0; y < Canvas::kHeight; ++y) {
    for (int32_t x = 0; x < Canvas::kWidth; ++x) {
      const Rgba p = canvas.Pixel(x, y);
      rgb.insert(rgb.end(), {static_cast<unsigned char>(RedOf(p)), static_cast<unsigned char>(GreenOf(p)),
                             static_cast<unsigned char>(BlueOf(p))});
    }
  }
  return WritePng(path, Canvas::kWidth, Canvas::kHeight, PNG_COLOR_TYPE_RGB, rgb.data(), Canvas::kWidth * 3, -1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 && argc != 6) {
    std::fprintf(stderr, "usage: render_view x y yaw horizon [out.png]\n");
    return 2;
  }
  const char* out = argc == 6 ? argv[5] : "view.png";

  // The real start-up, answered "windowed".
  HeadlessPlatform headless;
  headless.answer = Answer::No;
  Platform platform = headless.platform();
  Random random(1);
  int exitCode = 0;
  std::unique_ptr<Game> game = StartUp(platform, random, exitCode);
  if (!game) {
    std::fprintf(stderr, "render_view: start-up ended with %d\n", exitCode);
    return 1;
  }

  const TViewer viewer{.x = std::strtof(argv[1], nullptr),
                       .y = std::strtof(argv[2], nullptr),
                       .yaw = std::strtof(argv[3], nullptr),
                       .horizon = std::strtof(argv[4], nullptr)};

  // A frame after the first: it starts from a cleared back buffer.
  game->canvas.Clear();
  DrawFrame({game->grid, game->atlas, viewer, game->counter.fps, kLookCentre}, game->canvas);

  if (!WriteCanvasPng(out, game->canvas)) {
    std::fprintf(stderr, "render_view: cannot write %s\n", out);
    return 1;
  }
  return 0;
}
