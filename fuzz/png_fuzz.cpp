// png_fuzz.cpp -- libFuzzer target: arbitrary bytes through PNG decoding, image loading and
// drawing.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "canvas/canvas.h"
#include "image/image_load.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Canvas canvas;
  std::string error;
  std::unique_ptr<Image> image = ImageFromPng(data, size, &error);
  if (!image) {
    if (error.empty()) __builtin_trap();  // a failure must say why
    return 0;
  }
  // Draw what decoded, placed and scaled by the file's last bytes, and grab it back.
  float place[4] = {0, 0, 1, 1};
  if (size >= sizeof place) std::memcpy(place, data + size - sizeof place, sizeof place);
  canvas.SetScale(place[2], place[3]);
  canvas.SetColor(data[0], data[size / 2], 255);
  canvas.DrawImage(image.get(), place[0], place[1]);
  canvas.Grab(*image, 0, static_cast<int32_t>(size) - 200, 17);
  return 0;
}
