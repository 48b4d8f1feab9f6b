// atlas.h -- the wall textures cut into one-pixel column images, and the floor strip.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "image/embedded.h"
#include "image/image.h"

class Canvas;

inline constexpr int32_t kAtlasColumns = 64;
inline constexpr int32_t kAtlasTiles = 6;

// The images the view draws: column images indexed [texture column, tile] (tiles 0, 4
// and 5 stay empty) and the floor strip.
struct Atlas {
  std::array<std::unique_ptr<Image>, kAtlasColumns * kAtlasTiles> entries;
  std::unique_ptr<Image> floor;

  const Image* At(int32_t column, int32_t tile) const {
    return entries[static_cast<size_t>(column * kAtlasTiles + tile)].get();
  }
};

// Loads the wall textures "Tile1.png", "Tile2.png" and "Tile3.png" of `images` and cuts
// each into 64 one-pixel columns by drawing it at (0, 0) and grabbing; expects the drawing
// state of start-up and leaves texture 3 in the back buffer.
Atlas BuildAtlas(EmbeddedTable images, Canvas& canvas);

// The floor strip, "floor.png" of `images`.
std::unique_ptr<Image> LoadFloor(EmbeddedTable images);
