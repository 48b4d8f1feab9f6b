// view_bench.cpp -- time per frame of the view, the overlay and the whole drawing side of a frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/frame.h"
#include "app/program.h"
#include "platform/headless/headless.h"
#include "render/view.h"

namespace {

// The real start-up on the headless backend: level, atlas and floor as the program has them.
struct Started {
  HeadlessPlatform headless;
  Platform platform = headless.platform();
  Random random{1};
  std::unique_ptr<Game> game;
  Started() {
    headless.PointerAt(0, 160, 120);
    int exitCode = 0;
    game = StartUp(platform, random, exitCode);
  }
};

struct State {
  const char* name;
  float x, y, yaw, horizon;
};

// A few places: the start; a long view across the open room; nose against the
// wall at x = 1, where every strip is taller than the screen; tilted far down.
constexpr State kStates[] = {
    {"start", 1.5f, 18.5f, 0.0f, 0.0f},
    {"open_room", 1.5f, 1.5f, 77.0f, 120.0f},
    {"near_wall_full_height", 1.2f, 10.5f, 212.0f, 120.0f},
    {"horizon_240", 18.5f, 18.5f, 135.0f, 240.0f},
};

// The started game placed at the benchmark's state, or none when start-up failed.
Game* Placed(Started& run, benchmark::State& bench) {
  if (!run.game) {
    bench.SkipWithError("start-up failed");
    return nullptr;
  }
  const State& state = kStates[bench.range(0)];
  run.game->viewer = TViewer{.x = state.x, .y = state.y, .yaw = state.yaw, .horizon = state.horizon};
  bench.SetLabel(state.name);
  return run.game.get();
}

void BM_View(benchmark::State& bench) {
  Started run;
  Game* placed = Placed(run, bench);
  if (!placed) return;
  Game& game = *placed;
  for (auto _ : bench) {
    DrawView(game.viewer, game.grid, game.atlas, game.canvas);
    benchmark::DoNotOptimize(game.canvas.Pixels());
  }
}
BENCHMARK(BM_View)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// Only the marching: 161 strips, no drawing.
void BM_March(benchmark::State& bench) {
  Started run;
  Game* placed = Placed(run, bench);
  if (!placed) return;
  Game& game = *placed;
  for (auto _ : bench) benchmark::DoNotOptimize(MarchView(game.viewer, game.grid));
}
BENCHMARK(BM_March)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// Only the canvas work of the view: the same draws, from strips marched beforehand.
void BM_ViewDraws(benchmark::State& bench) {
  Started run;
  Game* placed = Placed(run, bench);
  if (!placed) return;
  Game& game = *placed;
  const ViewStrips strips = MarchView(game.viewer, game.grid);
  for (auto _ : bench) {
    DrawStrips(game.viewer, strips, game.atlas, game.canvas);
    benchmark::DoNotOptimize(game.canvas.Pixels());
  }
}
BENCHMARK(BM_ViewDraws)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void BM_Overlay(benchmark::State& bench) {
  Started run;
  if (!run.game) return bench.SkipWithError("start-up failed");
  Game& game = *run.game;
  for (auto _ : bench) {
    DrawOverlay(62, -160.0f, kLookCentre, game.canvas);
    benchmark::DoNotOptimize(game.canvas.Pixels());
  }
}
BENCHMARK(BM_Overlay)->Unit(benchmark::kMicrosecond);

// The drawing side of one frame at the start position: clear, view, overlay.
void BM_FrameDrawing(benchmark::State& bench) {
  Started run;
  if (!run.game) return bench.SkipWithError("start-up failed");
  Game& game = *run.game;
  for (auto _ : bench) {
    game.canvas.Clear();
    DrawFrame({game.grid, game.atlas, game.viewer, game.counter.fps, kLookCentre}, game.canvas);
    benchmark::DoNotOptimize(game.canvas.Pixels());
  }
}
BENCHMARK(BM_FrameDrawing)->Unit(benchmark::kMicrosecond);

}  // namespace
