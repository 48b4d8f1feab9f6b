// render_view.cpp -- draws one frame on the headless backend and writes it as a PNG.
//   render_view x y yaw horizon [out.png]
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/frame.h"
#include "app/program.h"
#include "platform/headless/headless.h"

namespace {

bool WritePng(const char* path, const Canvas& canvas) {
  FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, Canvas::kWidth, Canvas::kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(Canvas::kWidth * 3);
  for (int32_t y = 0; y < Canvas::kHeight; ++y) {
    for (int32_t x = 0; x < Canvas::kWidth; ++x) {
      const Rgba p = canvas.Pixel(x, y);
      row[static_cast<size_t>(x * 3)] = static_cast<png_byte>(RedOf(p));
      row[static_cast<size_t>(x * 3 + 1)] = static_cast<png_byte>(GreenOf(p));
      row[static_cast<size_t>(x * 3 + 2)] = static_cast<png_byte>(BlueOf(p));
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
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
  DrawFrame({game->grid, game->atlas, viewer, game->counter.fps, kPointerAfterLook}, game->canvas);

  if (!WritePng(out, game->canvas)) {
    std::fprintf(stderr, "render_view: cannot write %s\n", out);
    return 1;
  }
  return 0;
}
