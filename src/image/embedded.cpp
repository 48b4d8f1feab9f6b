// embedded.cpp -- lookup in a table of embedded data.
#include "image/embedded.h"

const EmbeddedData* FindEmbedded(EmbeddedTable table, std::string_view name) {
  for (const EmbeddedData& entry : table)
    if (entry.name == name) return &entry;
  return nullptr;
}
