// headless_game.h -- a program started on the headless backend, for stepping frame by frame.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "app/program.h"
#include "platform/headless/headless.h"

// Runs the whole program on `headless` until its loop ends; the exit code.
inline int RunHeadless(HeadlessPlatform& headless, uint32_t seed = 3) {
  Platform platform = headless.platform();
  Random random(seed);
  return RunProgram(platform, random);
}

// Start-up done; script `headless` and call Frame() to run the loop one pass at a time.
class HeadlessGame : public ::testing::Test {
 protected:
  void Start() {
    int exitCode = -1;
    game = StartUp(platform, random, exitCode);
    ASSERT_TRUE(game) << "start-up ended with " << exitCode;
  }
  // One pass of the frame loop; false when the loop would end.
  bool Frame() { return RunFrame(*game, platform); }

  HeadlessPlatform headless;
  Platform platform = headless.platform();
  Random random{3};
  std::unique_ptr<Game> game;
};
