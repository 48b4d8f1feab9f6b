#include <gtest/gtest.h>

#include <string>

#include "app/frame.h"
#include "support/headless_game.h"
#include "support/screen_text.h"

namespace {

Canvas Presented(const HeadlessPlatform& headless) {
  Canvas canvas;
  std::copy(headless.lastPresented.begin(), headless.lastPresented.end(), canvas.Pixels());
  return canvas;
}

bool DotAt(const Canvas& canvas, int32_t x, int32_t y) {
  const Rgba white = PackRgba(255, 255, 255);
  return canvas.Pixel(x - 1, y - 1) == white && canvas.Pixel(x, y - 1) == white &&
         canvas.Pixel(x - 1, y) == white && canvas.Pixel(x, y) == white &&
         canvas.Pixel(x + 1, y) != white && canvas.Pixel(x, y + 1) != white;
}

// The second frame onwards starts from a cleared buffer: every frame is the
// view and the overlay of the state the frame left, and nothing else.
TEST_F(HeadlessGame, EachFrameIsTheViewWithTheOverlayOfItsState) {
  Start();
  for (int32_t frame = 1; frame <= 3; ++frame) ASSERT_TRUE(Frame());
  Canvas expect;
  DrawFrame({game->grid, game->atlas, game->viewer, game->counter.fps, kLookCentre}, expect);
  EXPECT_TRUE(headless.lastPresented == std::vector<Rgba>(expect.Pixels(), expect.Pixels() + 320 * 240));
}

TEST_F(HeadlessGame, StatusLineShowsZeroDuringTheFirstSecondThenTheCount) {
  Start();
  for (int32_t frame = 1; frame <= 63; ++frame) {
    ASSERT_TRUE(Frame());
    if (frame == 1) continue;  // drawn over what start-up left in the buffer
    const Canvas shown = Presented(headless);
    ASSERT_EQ(ReadLine(shown, 0), "FPS: 0 | PYAW: 0.00000000") << "frame " << frame;
    ASSERT_TRUE(DotAt(shown, 160, 120)) << "frame " << frame;
  }
  ASSERT_TRUE(Frame());  // 63 frames took 1008 ms: the count is published
  EXPECT_EQ(ReadLine(Presented(headless), 0), "FPS: 63 | PYAW: 0.00000000");
}

// Full screen opens with the pointer in the middle: the first look turns and
// tilts the view, and the line shows the new heading at once.
TEST_F(HeadlessGame, FullScreenShowsTheFirstTurnInTheFirstFrames) {
  headless.answer = Answer::Yes;
  Start();
  ASSERT_TRUE(Frame());
  ASSERT_TRUE(Frame());
  EXPECT_EQ(game->viewer.yaw, -160.0f);
  const Canvas shown = Presented(headless);
  EXPECT_EQ(ReadLine(shown, 0), "FPS: 0 | PYAW: -160.000000");
  EXPECT_TRUE(DotAt(shown, 160, 120));
}

}  // namespace
