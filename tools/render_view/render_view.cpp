// render_view.cpp -- the headless backend's picture: one frame of a viewer state as a PNG, or the
// last frame of a scripted run as raw pixels, for the web tier to compare.
//   render_view x y yaw horizon [out.png]
//   render_view --run yes|no FRAMES [EVENT...] > frame.rgba   (320 x 240, R G B A bytes)
// EVENT: input_script.h.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/frame.h"
#include "app/program.h"
#include "input_script.h"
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

// The real start-up on `headless`; no game when it ended.
std::unique_ptr<Game> Start(Platform& platform) {
  Random random(1);  // the cells' colours are drawn nowhere
  int exitCode = 0;
  std::unique_ptr<Game> game = StartUp(platform, random, exitCode);
  if (!game) std::fprintf(stderr, "render_view: start-up ended with %d\n", exitCode);
  return game;
}

// A viewer state's frame, as a frame after the first: it starts from a cleared back buffer.
int DrawViewer(char** view, const char* out) {
  HeadlessPlatform headless;
  headless.answer = Answer::No;  // windowed
  Platform platform = headless.platform();
  std::unique_ptr<Game> game = Start(platform);
  if (!game) return 1;
  const TViewer viewer{.x = std::strtof(view[0], nullptr),
                       .y = std::strtof(view[1], nullptr),
                       .yaw = std::strtof(view[2], nullptr),
                       .horizon = std::strtof(view[3], nullptr)};
  game->canvas.Clear();
  DrawFrame({game->grid, game->atlas, viewer, game->counter.fps, kLookCentre}, game->canvas);
  if (!WriteCanvasPng(out, game->canvas)) {
    std::fprintf(stderr, "render_view: cannot write %s\n", out);
    return 1;
  }
  return 0;
}

// The last picture presented after `frames` frames of the scripted input.
int RunScript(const char* answer, const char* frames, int eventCount, char** events) {
  HeadlessPlatform headless;
  headless.answer = std::strcmp(answer, "yes") == 0 ? Answer::Yes : Answer::No;
  for (int i = 0; i < eventCount; ++i) {
    ScriptedEvent e;
    if (!ParseScriptedEvent(events[i], e)) {
      std::fprintf(stderr, "render_view: cannot read event %s\n", events[i]);
      return 2;
    }
    headless.At(e.tick, e.event);
  }
  Platform platform = headless.platform();
  std::unique_ptr<Game> game = Start(platform);
  if (!game) return 1;
  for (int i = 0, n = std::atoi(frames); i < n; ++i) {
    if (!RunFrame(*game, platform)) break;
  }
  for (Rgba p : headless.lastPresented) {
    const unsigned char rgba[4] = {static_cast<unsigned char>(RedOf(p)), static_cast<unsigned char>(GreenOf(p)),
                                   static_cast<unsigned char>(BlueOf(p)), 255};
    std::fwrite(rgba, 1, 4, stdout);
  }
  return headless.presents == 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "--run") == 0) return RunScript(argv[2], argv[3], argc - 4, argv + 4);
  if (argc == 5 || argc == 6) return DrawViewer(argv + 1, argc == 6 ? argv[5] : "view.png");
  std::fprintf(stderr, "usage: render_view x y yaw horizon [out.png]\n"
                       "       render_view --run yes|no FRAMES [EVENT...] > frame.rgba\n");
  return 2;
}
