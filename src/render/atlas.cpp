// atlas.cpp -- the embedded images, the texture column atlas and the floor strip.
#include "render/atlas.h"

#include <cstddef>

#include "platform/canvas.h"
#include "platform/embedded.h"
#include "platform/image_load.h"

// Generated from assets/ by cmake/EmbedAssets.cmake.
extern const unsigned char embedded_Tile1_png[];
extern const std::size_t embedded_Tile1_png_size;
extern const unsigned char embedded_Tile2_png[];
extern const std::size_t embedded_Tile2_png_size;
extern const unsigned char embedded_Tile3_png[];
extern const std::size_t embedded_Tile3_png_size;
extern const unsigned char embedded_floor_png[];
extern const std::size_t embedded_floor_png_size;

void RegisterImages() {
  RegisterEmbedded("Tile1.png", embedded_Tile1_png, embedded_Tile1_png_size);
  RegisterEmbedded("Tile2.png", embedded_Tile2_png, embedded_Tile2_png_size);
  RegisterEmbedded("Tile3.png", embedded_Tile3_png, embedded_Tile3_png_size);
  RegisterEmbedded("floor.png", embedded_floor_png, embedded_floor_png_size);
}

Atlas BuildAtlas(Canvas& canvas) {
  const std::unique_ptr<Image> textures[] = {LoadImage("incbin::Tile1.png"),
                                             LoadImage("incbin::Tile2.png"),
                                             LoadImage("incbin::Tile3.png")};
  Atlas atlas;
  for (int32_t tile = 1; tile <= 3; ++tile) {
    // Each texture lands on top of the previous one; the grabs read the back buffer.
    canvas.DrawImage(textures[tile - 1].get(), 0, 0, 0);
    for (int32_t column = 0; column < kAtlasColumns; ++column) {
      std::unique_ptr<Image> strip = CreateImage(1, 64, 1);
      canvas.Grab(*strip, 0, column, 0);
      atlas.entries[static_cast<size_t>(column * kAtlasTiles + tile)] = std::move(strip);
    }
  }
  return atlas;
}

std::unique_ptr<Image> LoadFloor() { return LoadImage("incbin::floor.png"); }
