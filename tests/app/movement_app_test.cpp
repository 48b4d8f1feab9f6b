#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "support/headless_game.h"

namespace {

struct Spot {
  float x, y;
  bool operator==(const Spot&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Spot& spot) {
  return out << "(" << spot.x << ", " << spot.y << ")";
}

// Positions are 32-bit results of repeated steps, worked out separately at
// 200-bit precision (python3 with mpmath) with a 32-bit store after every step.

class MovementApp : public HeadlessGame {
 protected:
  Spot Where() const { return {game->viewer.x, game->viewer.y}; }
  // Runs `frames` passes of the loop, the position after each.
  std::vector<Spot> Run(int32_t frames) {
    std::vector<Spot> spots;
    for (int32_t i = 0; i < frames; ++i) {
      EXPECT_TRUE(Frame()) << "frame " << i + 1;
      spots.push_back(Where());
    }
    return spots;
  }
};

TEST(MovementAppStart, FirstFramesTurnOnlyInFullScreen) {
  // Full screen opens with the pointer in the middle; the baseline starts at (0, 0).
  struct Case {
    int32_t answer;
    float yaw, horizon;
  };
  for (const Case c : {Case{Answer::Yes, -160, -80}, Case{Answer::No, 0, 0}}) {
    HeadlessPlatform fresh;
    fresh.answer = c.answer;
    Platform platform = fresh.platform();
    Random random(3);
    int exitCode = -1;
    std::unique_ptr<Game> started = StartUp(platform, random, exitCode);
    ASSERT_TRUE(started);
    for (int32_t frame = 1; frame <= 30; ++frame) {
      ASSERT_TRUE(RunFrame(*started, platform));
      // Nothing moves the pointer after the first frame: the state stays put.
      EXPECT_EQ(started->viewer.yaw, c.yaw) << "answer " << c.answer << " frame " << frame;
      EXPECT_EQ(started->viewer.horizon, c.horizon) << "answer " << c.answer << " frame " << frame;
      EXPECT_EQ(started->viewer.x, 1.5f);
      EXPECT_EQ(started->viewer.y, 18.5f);
    }
    EXPECT_EQ(fresh.warps.size(), 60u);  // one warp to (160, 120) a frame
    EXPECT_EQ(started->mouse.lastMouseX, 160);
    EXPECT_EQ(started->mouse.lastMouseY, 120);
  }
}

TEST_F(MovementApp, HoldingWWalksIntoAWallAndStops) {
  Start();
  headless.KeyDownAt(0, Keys::W);
  const std::vector<Spot> spots = Run(150);
  // 96 steps along -30 degrees, then the target (5.0, 16.48) is in a wall cell.
  const Spot last{0x1.3db3c6p+2f, 0x1.07ffcp+4f};
  EXPECT_EQ(spots[0], (Spot{0x1.893cd4p+0f, 0x1.27aaaap+4f}));
  EXPECT_NE(spots[94], last);
  for (size_t i = 95; i < spots.size(); ++i) EXPECT_EQ(spots[i], last) << "frame " << i + 1;
  EXPECT_EQ(CellAt(game->grid, last.x, last.y).tile, 0);
}

TEST_F(MovementApp, TurningChangesTheWalkingDirection) {
  Start();
  headless.PointerAt(1, 115, 120);  // two turns of 45 degrees to the left
  headless.PointerAt(2, 115, 120);
  headless.KeyDownAt(3, Keys::W);
  const std::vector<Spot> spots = Run(60);
  EXPECT_EQ(game->viewer.yaw, 90.0f);
  EXPECT_EQ(spots[2], (Spot{1.5f, 18.5f}));  // the turn came first
  // 13 steps along 60 degrees, then the border at y = 19 stops it.
  EXPECT_EQ(Where(), (Spot{0x1.c5555ep+0f, 0x1.2f8176p+4f}));
}

TEST_F(MovementApp, StrafingOutOfTheGridKeepsRunning) {
  Start();
  headless.KeyDownAt(0, Keys::D);
  headless.KeyUpAt(300, Keys::D);
  headless.KeyDownAt(300, Keys::W);  // outside every point is a wall
  Run(300);
  EXPECT_EQ(Where(), (Spot{-0x1.75af92p+1f, 0x1.c2956ap+3f}));  // through the border, out
  const std::vector<Spot> outside = Run(30);
  EXPECT_EQ(outside.back(), (Spot{-0x1.75af92p+1f, 0x1.c2956ap+3f}));
  EXPECT_EQ(headless.presents, 330);
}

TEST_F(MovementApp, AFocusChangeReleasesAHeldKey) {
  Start();
  headless.KeyDownAt(0, Keys::W);
  headless.FocusChangeAt(5);
  Run(20);
  // Five frames ran with W held before the focus change was processed.
  EXPECT_EQ(Where(), (Spot{0x1.ae3024p+0f, 0x1.265552p+4f}));
}

}  // namespace
