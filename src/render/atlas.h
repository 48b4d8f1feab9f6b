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
