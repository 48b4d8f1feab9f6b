// image_load.h -- images from resource locators: "incbin::" + the name of an embedded file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "image/embedded.h"
#include "image/image.h"

// A one-frame image with the default flags (masked, filtered) from PNG bytes; the
// mask rule applies when the file has no alpha. No image and a message on failure.
std::unique_ptr<Image> ImageFromPng(const uint8_t* data, size_t size, std::string* error = nullptr);

// Only the embedded-data source "incbin::" exists, naming an entry of `table`; another
// source or an unknown name gives no image and a message.
std::unique_ptr<Image> LoadImage(EmbeddedTable table, std::string_view locator,
                                 std::string* error = nullptr);
