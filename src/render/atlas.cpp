// atlas.cpp -- the texture column atlas and the floor strip.
#include "render/atlas.h"

#include "canvas/canvas.h"
#include "image/image_load.h"

Atlas BuildAtlas(EmbeddedTable images, Canvas& canvas) {
  const std::unique_ptr<Image> textures[] = {LoadImage(images, "incbin::Tile1.png"),
                                             LoadImage(images, "incbin::Tile2.png"),
                                             LoadImage(images, "incbin::Tile3.png")};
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

std::unique_ptr<Image> LoadFloor(EmbeddedTable images) { return LoadImage(images, "incbin::floor.png"); }
