// atlas.h -- the wall textures cut into one-pixel column images, and the floor strip.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/image.h"

class Canvas;

inline constexpr int32_t kAtlasColumns = 64;
inline constexpr int32_t kAtlasTiles = 6;

// Column images indexed [texture column, tile]; tiles 0, 4 and 5 stay empty.
struct Atlas {
  std::array<std::unique_ptr<Image>, kAtlasColumns * kAtlasTiles> entries;

  const Image* At(int32_t column, int32_t tile) const {
    return entries[static_cast<size_t>(column * kAtlasTiles + tile)].get();
  }
};

// Registers the four embedded images under "Tile1.png", "Tile2.png", "Tile3.png" and
// "floor.png", in that order; calling it again changes nothing.
void RegisterImages();

// Loads the three wall textures and cuts each into 64 one-pixel columns by drawing it at
// (0, 0) and grabbing; expects the drawing state of start-up and leaves texture 3 in the
// back buffer.
Atlas BuildAtlas(Canvas& canvas);

// The floor strip, "floor.png".
std::unique_ptr<Image> LoadFloor();
