// embedded.h -- data built into the program, registered under names and found by them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

struct EmbeddedData {
  std::string_view name;
  const uint8_t* data = nullptr;
  size_t size = 0;
};

// Records `name` for the bytes at `data`; both must live as long as the program
// (string literals and static arrays). Registering a name again replaces its entry.
void RegisterEmbedded(std::string_view name, const uint8_t* data, size_t size);

// The entry registered under exactly `name` (case-sensitive), or nullptr.
const EmbeddedData* FindEmbedded(std::string_view name);
