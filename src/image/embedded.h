// embedded.h -- data built into the program: a constant table of named byte arrays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

struct EmbeddedData {
  std::string_view name;
  const uint8_t* data = nullptr;
  size_t size = 0;
};

using EmbeddedTable = std::span<const EmbeddedData>;

// The images built from assets/: "Tile1.png", "Tile2.png", "Tile3.png" and "floor.png".
EmbeddedTable EmbeddedImages();

// The entry of `table` named exactly `name` (case-sensitive), or nullptr.
const EmbeddedData* FindEmbedded(EmbeddedTable table, std::string_view name);
