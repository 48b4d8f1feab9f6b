// Start-up builds the column atlas and loads the floor; the first frame is drawn over texture 3.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/image_load.h"
#include "support/headless_game.h"

namespace {

std::vector<Rgba> Texture3() {
  auto image = LoadImage(EmbeddedImages(), "incbin::Tile3.png");
  return image ? image->frames[0] : std::vector<Rgba>(64 * 64);
}

TEST_F(HeadlessGame, StartUpLeavesTexture3InTheBackBufferAndTheAtlasAndFloorReady) {
  Start();
  const std::vector<Rgba> logo = Texture3();
  int32_t wrong = 0;
  for (int32_t y = 0; y < Canvas::kHeight; ++y)
    for (int32_t x = 0; x < Canvas::kWidth; ++x)
      wrong += game->canvas.Pixel(x, y) !=
               (x < 64 && y < 64 ? logo[size_t(y * 64 + x)] : PackRgba(0, 0, 0));
  EXPECT_EQ(wrong, 0);
  for (int32_t tile = 1; tile <= 3; ++tile) EXPECT_TRUE(game->atlas.At(63, tile)) << tile;
  ASSERT_TRUE(game->atlas.floor);
  EXPECT_EQ(game->atlas.floor->width, 2);
  EXPECT_EQ(game->atlas.floor->height, 350);
  // The drawing state is the start-up default afterwards.
  EXPECT_EQ(game->canvas.ScaleX(), 1.0f);
  EXPECT_EQ(game->canvas.ScaleY(), 1.0f);
  EXPECT_EQ(game->canvas.Color(), PackRgba(255, 255, 255));
}

// The first presented frame shows texture 3 wherever that frame's drawing left the
// buffer alone; the second frame, drawn the same way from a cleared buffer, tells which.
TEST_F(HeadlessGame, FirstPresentedFrameIsDrawnOverTexture3) {
  Start();
  // Tilted fully up: the floor starts below the screen, and no wall near the start
  // reaches the top-left corner, so only the status line is drawn there.
  game->viewer.horizon = 240.0f;
  ASSERT_TRUE(Frame());
  const std::vector<Rgba> first = headless.lastPresented;
  ASSERT_TRUE(Frame());
  const std::vector<Rgba>& second = headless.lastPresented;
  const std::vector<Rgba> logo = Texture3();
  int32_t logoShown = 0;
  int32_t wrong = 0;
  for (int32_t y = 0; y < Canvas::kHeight; ++y)
    for (int32_t x = 0; x < Canvas::kWidth; ++x) {
      const size_t i = size_t(y * Canvas::kWidth + x);
      if (first[i] == second[i]) continue;
      const bool fromLogo = x < 64 && y < 64 && first[i] == logo[size_t(y * 64 + x)] &&
                            second[i] == PackRgba(0, 0, 0);
      logoShown += fromLogo;
      wrong += !fromLogo;
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_GE(logoShown, 64 * 48);  // all of it below the status line, and the gaps between letters
}

}  // namespace
