// The column atlas: each wall texture drawn at (0, 0) and grabbed column by column.
#include "render/atlas.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "image/embedded.h"
#include "image/image_load.h"
#include "unit/png_fixture.h"

namespace {

std::vector<Rgba> Texture(const char* name) {
  auto image = LoadImage(EmbeddedImages(), std::string("incbin::") + name);
  if (!image) {
    ADD_FAILURE() << name;
    return std::vector<Rgba>(64 * 64);
  }
  return image->frames[0];
}

std::vector<Rgba> Column(const std::vector<Rgba>& texture, int32_t x) {
  std::vector<Rgba> column;
  for (int32_t y = 0; y < 64; ++y) column.push_back(texture[size_t(y * 64 + x)]);
  return column;
}

TEST(Atlas, EveryColumnOfEveryTextureAndNothingElse) {
  const std::vector<Rgba> textures[] = {Texture("Tile1.png"), Texture("Tile2.png"),
                                        Texture("Tile3.png")};
  auto canvas = std::make_unique<Canvas>();
  const Atlas atlas = BuildAtlas(EmbeddedImages(), *canvas);
  for (int32_t column = 0; column < kAtlasColumns; ++column) {
    for (int32_t tile : {0, 4, 5}) EXPECT_FALSE(atlas.At(column, tile)) << column << ", " << tile;
    for (int32_t tile = 1; tile <= 3; ++tile) {
      const Image* strip = atlas.At(column, tile);
      ASSERT_TRUE(strip) << column << ", " << tile;
      EXPECT_EQ(strip->width, 1);
      EXPECT_EQ(strip->height, 64);
      ASSERT_EQ(strip->frames.size(), 1u);
      // Opaque throughout (no texture pixel is black) and equal to the texture's column.
      EXPECT_EQ(strip->frames[0], Column(textures[tile - 1], column)) << column << ", " << tile;
    }
  }
  // The named edges: the leftmost column of texture 1, the rightmost of texture 3.
  EXPECT_EQ(atlas.At(0, 1)->frames[0], Column(textures[0], 0));
  EXPECT_EQ(atlas.At(63, 3)->frames[0], Column(textures[2], 63));
  for (Rgba p : atlas.At(17, 2)->frames[0]) EXPECT_EQ(AlphaOf(p), 255u);

  // Texture 3 is left in the back buffer; nothing else was touched.
  int32_t wrong = 0;
  for (int32_t y = 0; y < Canvas::kHeight; ++y)
    for (int32_t x = 0; x < Canvas::kWidth; ++x) {
      const Rgba expected = x < 64 && y < 64 ? textures[2][size_t(y * 64 + x)] : PackRgba(0, 0, 0);
      wrong += canvas->Pixel(x, y) != expected;
    }
  EXPECT_EQ(wrong, 0);
}

// A tint in force while the atlas is built is baked into the columns.
TEST(Atlas, ATintAtBuildTimeIsBakedIn) {
  const std::vector<Rgba> first = Texture("Tile1.png");
  auto canvas = std::make_unique<Canvas>();
  canvas->SetColor(255, 128, 0);
  const Atlas atlas = BuildAtlas(EmbeddedImages(), *canvas);
  const std::vector<Rgba>& strip = atlas.At(5, 1)->frames[0];
  for (int32_t y = 0; y < 64; ++y) {
    const Rgba p = first[size_t(y * 64 + 5)];
    // Greys keep red and lose blue; reds lose nothing they have.
    const Rgba expected = PackRgba(RedOf(p), uint32_t(GreenOf(p) * 128 / 255.0 + 0.5), 0);
    EXPECT_EQ(strip[size_t(y)], expected) << "row " << y;
  }
}

// A black (masked) texture pixel lets the texture drawn before it through to the grab.
TEST(Atlas, ATransparentTexturePixelShowsThePreviousTexture) {
  const std::vector<Rgba> first = Texture("Tile1.png");
  std::vector<Rgba> blue = Texture("Tile2.png");
  blue[size_t(5 * 64 + 3)] = PackRgba(0, 0, 0);
  const std::vector<uint8_t> patched = EncodeRgb(64, 64, blue);
  std::vector<EmbeddedData> images(EmbeddedImages().begin(), EmbeddedImages().end());
  images[1].data = patched.data();  // Tile2.png
  images[1].size = patched.size();
  auto canvas = std::make_unique<Canvas>();
  const Atlas atlas = BuildAtlas(images, *canvas);

  const std::vector<Rgba>& strip = atlas.At(3, 2)->frames[0];
  EXPECT_EQ(strip[5], first[size_t(5 * 64 + 3)]);
  EXPECT_EQ(strip[4], blue[size_t(4 * 64 + 3)]);
  EXPECT_EQ(strip[6], blue[size_t(6 * 64 + 3)]);
}

}  // namespace
