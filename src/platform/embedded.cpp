// embedded.cpp -- the registry of embedded data.
#include "platform/embedded.h"

#include <vector>

namespace {

// Named byte ranges sit in one vector, created on first use so that registering works even during
// static initialisation, and searched linearly.
std::vector<EmbeddedData>& Registry() {
  static std::vector<EmbeddedData> entries;
  return entries;
}

}  // namespace

void RegisterEmbedded(std::string_view name, const uint8_t* data, size_t size) {
  for (EmbeddedData& entry : Registry()) {
    if (entry.name == name) {
      entry = {name, data, size};
      return;
    }
  }
  // Growth can move the entries, so a pointer from FindEmbedded holds only until a new name is
  // added.
  Registry().push_back({name, data, size});
}

const EmbeddedData* FindEmbedded(std::string_view name) {
  for (const EmbeddedData& entry : Registry())
    if (entry.name == name) return &entry;
  return nullptr;
}
