// canvas_bench.cpp -- canvas work of one frame of the view, building the atlas at start-up, and
// the canvas copied into a window surface.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "canvas/canvas_scale.h"
#include "render/atlas.h"

namespace {

struct Column {
  float x, y, scaleY;
  int32_t shade, texture, tile;
};

struct Scene {
  std::unique_ptr<Canvas> canvas = std::make_unique<Canvas>();
  Atlas atlas;
  std::vector<Column> columns;

  // 161 strips as the view draws them: walls at distances from `near` to `far`.
  Scene(float horizon, double near, double far) {
    atlas = BuildAtlas(EmbeddedImages(), *canvas);
    atlas.floor = LoadFloor(EmbeddedImages());
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> distance(near, far);
    for (int32_t i = 0; i <= 160; ++i) {
      const double d = std::round(distance(rng) / 0.02) * 0.02;  // a multiple of the step
      columns.push_back({float(2 * i), float(horizon - 100.0 / d), float(200.0 / d / 64.0),
                         int32_t(255 - 25 * d), i % 63, 1 + i % 3});
    }
  }

  void DrawFloor(float horizon) {
    canvas->SetScale(1, 1);
    canvas->SetColor(255, 255, 255);
    for (const Column& c : columns) canvas->DrawImage(atlas.floor.get(), c.x, horizon + 10);
  }
  void DrawWalls() {
    for (const Column& c : columns) {
      canvas->SetScale(2, c.scaleY);
      canvas->SetColor(c.shade, c.shade, c.shade);
      canvas->DrawImage(atlas.At(c.texture, c.tile), c.x, c.y);
    }
  }
};

// Arguments: horizon, nearest and farthest wall distance.
void Frame(benchmark::State& state, float horizon, double near, double far) {
  Scene scene(horizon, near, far);
  for (auto _ : state) {
    scene.DrawFloor(horizon);
    scene.DrawWalls();
    benchmark::DoNotOptimize(scene.canvas->Pixels());
  }
}
BENCHMARK_CAPTURE(Frame, typical, 0.0f, 1.0, 9.9)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Frame, fractional_horizon, 0.5f, 1.0, 9.9)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Frame, walls_fill_the_screen, 120.0f, 0.02, 0.4)->Unit(benchmark::kMicrosecond);

// 161 wall columns of one height, centred on the screen: the argument is the height in
// pixels of the 64 texels, so runs of rows per texel pair go from under one to many.
void Columns(benchmark::State& state) {
  Scene scene(0.0f, 1.0, 9.9);
  const auto height = static_cast<float>(state.range(0));
  for (auto _ : state) {
    scene.canvas->SetScale(2, height / 64.0f);
    for (const Column& c : scene.columns) {
      scene.canvas->SetColor(c.shade, c.shade, c.shade);
      scene.canvas->DrawImage(scene.atlas.At(c.texture, c.tile), c.x, 120.25f - height / 2);
    }
    benchmark::DoNotOptimize(scene.canvas->Pixels());
  }
}
BENCHMARK(Columns)->Arg(16)->Arg(64)->Arg(128)->Arg(240)->Arg(1000)->Unit(benchmark::kMicrosecond);

void FloorOnly(benchmark::State& state) {
  Scene scene(0.0f, 1.0, 9.9);
  for (auto _ : state) scene.DrawFloor(-80.0f);
  benchmark::DoNotOptimize(scene.canvas->Pixels());
}
BENCHMARK(FloorOnly)->Unit(benchmark::kMicrosecond);

// Start-up from the answer on: decoding the three textures, drawing and grabbing 192
// columns, and decoding the floor strip.
void AtlasAndFloor(benchmark::State& state) {
  auto canvas = std::make_unique<Canvas>();
  for (auto _ : state) {
    Atlas atlas = BuildAtlas(EmbeddedImages(), *canvas);
    std::unique_ptr<Image> floor = LoadFloor(EmbeddedImages());
    benchmark::DoNotOptimize(floor.get());
  }
}
BENCHMARK(AtlasAndFloor)->Unit(benchmark::kMicrosecond);

// A finished frame copied into a surface of the window's or screen's size, in the X server's
// usual XRGB8888: scale 1 in the window, 4 at 1920 x 1080, 9 at 3840 x 2160.
void CopyScaledFrame(benchmark::State& state) {
  const auto width = static_cast<int32_t>(state.range(0));
  const auto height = static_cast<int32_t>(state.range(1));
  Scene scene(0.0f, 1.0, 9.9);
  scene.DrawFloor(0.0f);
  scene.DrawWalls();
  std::vector<uint32_t> surface(static_cast<size_t>(width) * static_cast<size_t>(height));
  const Placement place = PlaceCanvas(width, height);
  for (auto _ : state) {
    CopyScaled(*scene.canvas, place, kXrgb8888, surface.data(), width * 4, width, height);
    benchmark::DoNotOptimize(surface.data());
    benchmark::ClobberMemory();
  }
  state.SetLabel("scale " + std::to_string(place.scale));
  state.SetBytesProcessed(state.iterations() * int64_t{Canvas::kWidth} * Canvas::kHeight * place.scale *
                          place.scale * 4);
}
BENCHMARK(CopyScaledFrame)->Args({320, 240})->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);

}  // namespace
