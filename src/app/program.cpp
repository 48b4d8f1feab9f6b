// program.cpp -- the one start-up sequence and frame loop, on whichever backend it is given.
#include "app/program.h"

#include "app/frame.h"
#include "player/player.h"

namespace {

// 1000 / 60 truncated: the loop runs at most 62.5 frames a second.
constexpr int32_t kTimerPeriodMs = 1000 / 60;

DisplayRequest RequestFor(int32_t answer) {
  DisplayRequest request;
  request.depth = answer == Answer::Yes ? 32 : 0;
  return request;
}

}  // namespace

std::unique_ptr<Game> StartUp(Platform& platform, Random& random, int& exitCode) {
  exitCode = 0;
  auto game = std::make_unique<Game>();

  // The embedded images are a constant table built into the program: nothing to register.
  // The level table's read position; BuildGrid resets it again. Kept exactly: the golden frames pin it.
  RestoreLevelTable(game->levelTable);
  platform.shell.SetTitle(kTitle);        // caption of the question and of the window
  const int32_t answer = platform.shell.Ask(kQuestion);
  if (answer == Answer::Cancel) return nullptr;  // no display is ever shown
  if (!platform.shell.OpenDisplay(RequestFor(answer))) {
    exitCode = 1;
    return nullptr;
  }
  if (answer == Answer::Yes) platform.shell.HidePointer();
  platform.clock.StartTimer(kTimerPeriodMs);
  game->atlas = BuildAtlas(EmbeddedImages(), game->canvas);  // leaves texture 3 in the back buffer
  game->atlas.floor = LoadFloor(EmbeddedImages());
  game->grid = BuildGrid(game->levelTable, random);  // resets the read position first
  StartCounting(game->counter, platform.clock);
  return game;
}

bool RunFrame(Game& game, Platform& platform) {
  // Movement and mouse look change the viewer before anything is drawn.
  MoveViewer(game.viewer, game.grid, platform.input);
  LookAround(game.viewer, game.mouse, platform.input);
  // The overlay's dot marks the pointer after this frame's warp. Drawing processes no
  // window-system events, so reading it before the view is reading it at the overlay.
  const PointerPosition pointer{platform.input.PointerX(), platform.input.PointerY()};
  DrawFrame({game.grid, game.atlas, game.viewer, game.counter.fps, pointer}, game.canvas);
  platform.shell.Present(game.canvas);
  game.canvas.Clear();  // after presenting: the first frame keeps what start-up drew
  platform.clock.WaitTick();
  CountFrame(game.counter, platform.clock);

  // Escape first; the close request is read only when Escape was not hit.
  if (platform.input.KeyHit(Keys::Escape)) return false;
  return !platform.input.CloseRequested();
}

int RunProgram(Platform& platform, Random& random) {
  int exitCode = 0;
  std::unique_ptr<Game> game = StartUp(platform, random, exitCode);
  if (!game) return exitCode;
  while (RunFrame(*game, platform)) {
  }
  return 0;
}
