// image_load.cpp -- decoding embedded PNGs into images.
#include "image/image_load.h"

#include "image/embedded.h"
#include "image/png_decode.h"

// Decodes PNG bytes into a one-frame image, reached directly or through a locator whose prefix is
// cut off and whose remainder is looked up in the table.
std::unique_ptr<Image> ImageFromPng(const uint8_t* data, size_t size, std::string* error) {
  DecodedPng decoded;
  if (!DecodePng(data, size, decoded, error)) return nullptr;
  auto image = std::make_unique<Image>();
  image->width = decoded.width;
  image->height = decoded.height;
  // Masking must come before the move below, which hands the pixels to the frame.
  if (!decoded.hasAlpha && image->masked) ApplyMask(decoded.pixels);
  image->frames.push_back(std::move(decoded.pixels));
  return image;
}

std::unique_ptr<Image> LoadImage(EmbeddedTable table, std::string_view locator, std::string* error) {
  constexpr std::string_view kSource = "incbin::";
  auto fail = [&](const char* why) -> std::unique_ptr<Image> {
    if (error) *error = std::string(why) + ": \"" + std::string(locator) + "\"";
    return nullptr;
  };
  // A locator shorter than the prefix fails here, so the next substr cannot start past its end.
  if (locator.substr(0, kSource.size()) != kSource) return fail("unknown image source");
  const EmbeddedData* entry = FindEmbedded(table, locator.substr(kSource.size()));
  if (!entry) return fail("no embedded image named");
  std::string why;
  auto image = ImageFromPng(entry->data, entry->size, &why);
  // A zero-size entry a.png gives: PNG: no data in: "incbin::a.png"
  if (!image) return fail((why + " in").c_str());
  return image;
}
