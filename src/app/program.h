// program.h -- start-up, the frame loop and everything they create.
#pragma once

#include <cstdint>
#include <memory>

#include "app/frame_counter.h"
#include "canvas/canvas.h"
#include "level/level.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "player/mouse.h"
#include "player/viewer.h"
#include "render/atlas.h"

inline constexpr const char* kTitle = "Vestigon";
inline constexpr const char* kQuestion = "Vollbild?";

// Everything start-up creates; it lives until the program ends.
struct Game {
  LevelTable levelTable{LevelData()};
  Canvas canvas;
  Atlas atlas;
  Grid grid;
  TViewer viewer;
  MouseState mouse;
  FrameCounter counter;
};

// Runs the start-up sequence. Returns no game when the program ends during
// start-up, with the exit code it ends with in `exitCode`.
std::unique_ptr<Game> StartUp(Platform& platform, Random& random, int& exitCode);

// One pass of the frame loop; false once the loop has to end.
bool RunFrame(Game& game, Platform& platform);

// Start-up, then frames until Escape or a close request; the process exit code.
int RunProgram(Platform& platform, Random& random);
