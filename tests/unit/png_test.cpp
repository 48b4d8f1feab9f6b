// PNG decoding from memory, image loading through the "incbin::" locator, and broken files.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "image/embedded.h"
#include "image/image_load.h"
#include "image/png_decode.h"
#include "unit/png_fixture.h"

namespace {

// Copies an embedded image into a vector that a test may cut or alter. An unknown name gives an
// empty vector.
std::vector<uint8_t> Embedded(const char* name) {
  const EmbeddedData* entry = FindEmbedded(EmbeddedImages(), name);
  if (!entry) return {};
  return {entry->data, entry->data + entry->size};
}

// Most significant byte first, as PNG stores its numbers: 64 becomes 0, 0, 0, 64. The file must
// reach at least to at + 3.
void PutBigEndian(std::vector<uint8_t>& file, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) file[at + size_t(i)] = uint8_t(value >> (24 - 8 * i));
}

// Rewrites the IHDR size fields and its CRC, so only the size is wrong.
std::vector<uint8_t> WithSize(std::vector<uint8_t> file, uint32_t w, uint32_t h) {
  // The signature takes 8 bytes and the chunk's length and type 4 each, so the width starts at 16
  // and the height at 20.
  PutBigEndian(file, 16, w);
  PutBigEndian(file, 20, h);
  // Must follow both size writes. The sum covers bytes 12 to 28 and is stored at 29; left stale,
  // it would get the file refused for its CRC instead of its size.
  PutBigEndian(file, 29, uint32_t(crc32(0, file.data() + 12, 17)));  // type and data of IHDR
  return file;
}

// Decodes each image twice, directly and through its locator, and expects the same pixels from
// both.
TEST(PngDecode, EachEmbeddedImageLoadsAtItsSize) {
  struct Case {
    const char* name;
    int32_t w, h;
    bool alpha;
  };
  for (const Case c : {Case{"Tile1.png", 64, 64, false}, Case{"Tile2.png", 64, 64, false},
                       Case{"Tile3.png", 64, 64, false}, Case{"floor.png", 2, 350, true}}) {
    const std::vector<uint8_t> bytes = Embedded(c.name);
    DecodedPng decoded;
    std::string error;
    ASSERT_TRUE(DecodePng(bytes.data(), bytes.size(), decoded, &error)) << c.name << ": " << error;
    EXPECT_EQ(decoded.width, c.w) << c.name;
    EXPECT_EQ(decoded.height, c.h) << c.name;
    EXPECT_EQ(decoded.hasAlpha, c.alpha) << c.name;

    auto image = LoadImage(EmbeddedImages(), std::string("incbin::") + c.name, &error);
    ASSERT_TRUE(image) << c.name << ": " << error;
    EXPECT_EQ(image->width, c.w);
    EXPECT_EQ(image->height, c.h);
    ASSERT_EQ(image->frames.size(), 1u);
    EXPECT_EQ(image->frames[0], decoded.pixels)
        << c.name << " (no black pixel, so the mask changes nothing)";
    // No flags were passed to LoadImage, so this pins its defaults: mask and filter both on.
    EXPECT_TRUE(image->masked && image->filtered);
  }
}

// The locators differ from a good one by case, a trailing space, the prefix, a single colon or an
// unknown name, so matching has to be exact in both parts.
TEST(PngDecode, LocatorsOtherThanAnEmbeddedNameGiveNoImageAndAMessage) {
  for (const char* locator : {"incbin::tile1.png", "incbin::Tile1.PNG", "incbin::",
                              "incbin::Tile1.png ", "INCBIN::Tile1.png", "file::Tile1.png",
                              "Tile1.png", "incbin:Tile1.png", "", "incbin::Tile4.png"}) {
    std::string error;
    EXPECT_FALSE(LoadImage(EmbeddedImages(), locator, &error)) << locator;
    // The message must quote the locator as it was given; for the empty one that means a bare pair
    // of quotes.
    EXPECT_NE(error.find(std::string("\"") + locator + "\""), std::string::npos) << error;
  }
  EXPECT_FALSE(LoadImage(EmbeddedImages(), "incbin::nothing"));  // no message wanted: still no crash
}

// The built-in table holds the four images in order; lookup in any table is by exact name.
TEST(PngDecode, EmbeddedTablesAreSearchedByExactName) {
  const EmbeddedTable images = EmbeddedImages();
  ASSERT_EQ(images.size(), 4u);
  const char* names[] = {"Tile1.png", "Tile2.png", "Tile3.png", "floor.png"};
  for (size_t i = 0; i < images.size(); ++i) {
    EXPECT_EQ(images[i].name, names[i]);
    // Compares addresses: the lookup returns a pointer into the caller's table, not a copy of the
    // entry.
    EXPECT_EQ(FindEmbedded(images, names[i]), &images[i]);
    EXPECT_GT(images[i].size, 8u);
  }
  static const uint8_t first[] = {1, 2, 3};
  static const uint8_t second[] = {4, 5};
  // One name begins with the other's first letter, so the lookup of "a" below would catch a match
  // by prefix.
  const EmbeddedData own[] = {{"a.bin", first, sizeof first}, {"ab.bin", second, sizeof second}};
  EXPECT_EQ(FindEmbedded(own, "ab.bin"), &own[1]);
  EXPECT_FALSE(FindEmbedded(own, "a"));
  EXPECT_FALSE(FindEmbedded(own, "A.bin"));
  EXPECT_FALSE(FindEmbedded(own, "Tile1.png"));  // only the table handed in
  EXPECT_FALSE(FindEmbedded({}, "a.bin"));
}

TEST(PngDecode, BrokenFilesGiveNoImageAndAMessage) {
  const std::vector<uint8_t> good = Embedded("Tile3.png");
  // Stops here if the file is short, because the cuts and offsets below, such as 100 and size -
  // 20, must lie inside it.
  ASSERT_GT(good.size(), 100u);
  auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + long(n)); };
  // Flips one bit and leaves the stored CRC alone, unlike WithSize, so a change in chunk data
  // shows up as a mismatch.
  auto flipped = [&](size_t at) {
    std::vector<uint8_t> file = good;
    file[at] ^= 0x40;
    return file;
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  // The cuts follow the PNG layout. The signature (8) and the header chunk (4 + 4 + 13 + 4 = 25)
  // end at 33, and the end chunk is the last 12 bytes. Going back 20 bytes passes that chunk and
  // the 4-byte CRC before it, landing in image data. Widths above 0x7FFFFFFF are outside what PNG
  // allows.
  const Case cases[] = {
      {"empty", {}},
      {"half a signature", cut(4)},
      {"signature only", cut(8)},
      {"cut inside the header", cut(20)},
      {"header only", cut(33)},
      {"cut inside the palette", cut(100)},
      {"cut in the middle", cut(good.size() / 2)},
      {"cut before the end chunk", cut(good.size() - 12)},
      {"last byte missing", cut(good.size() - 1)},
      {"bad signature", flipped(1)},
      {"header data changed (CRC mismatch)", flipped(17)},
      {"image data changed (CRC mismatch)", flipped(good.size() - 20)},
      {"zero width", WithSize(good, 0, 64)},
      {"absurd width", WithSize(good, 1000000, 64)},
      {"absurd both", WithSize(good, 0x7FFFFFFF, 0x7FFFFFFF)},
      {"width past the signed range", WithSize(good, 0x80000000u, 1)},
      {"larger than the data", WithSize(good, 64, 4000)},
      {"not a PNG at all", std::vector<uint8_t>(300, 0x41)},
  };
  for (const Case& c : cases) {
    DecodedPng decoded;
    std::string error;
    EXPECT_FALSE(DecodePng(c.bytes.data(), c.bytes.size(), decoded, &error)) << c.name;
    // Searching backwards from position 0 can match only at the start, so this tests for the
    // prefix. The prefix has 5 characters, so the size check below asks for some text after it.
    EXPECT_EQ(error.rfind("PNG: ", 0), 0u) << c.name << ": " << error;
    EXPECT_GT(error.size(), 6u) << c.name;
    EXPECT_FALSE(ImageFromPng(c.bytes.data(), c.bytes.size())) << c.name;
  }
  DecodedPng decoded;
  // A null pointer is refused even with a size that claims data, and with no error string to fill.
  EXPECT_FALSE(DecodePng(nullptr, 10, decoded));
}

// The transforms: palettes and small grey depths expand, 16-bit samples keep their high byte.
TEST(PngDecode, ExpandsAndStripsToEightBitRgba) {
  // The two pixel lists differ only where a file without alpha has black: loading makes that pixel
  // transparent, while decoding leaves it opaque.
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    bool alpha;
    std::vector<Rgba> pixels;  // of the decoded file; mask rule not applied
    std::vector<Rgba> image;   // after loading with the default flags
  };
  const std::vector<png_color> palette{{0, 0, 0}, {200, 10, 20}, {1, 2, 3}};
  // Samples are packed from the high bits down: 0x21 holds palette entries 2 and 1, and 0xA0
  // begins with the bits 1, 0, 1. In the 16-bit case 0x12FF becomes 0x12, and a blue of 0x0009
  // becomes 0. The transparency list gives entry 0 alpha 255 and entry 1 alpha 90.
  const Case cases[] = {
      {"palette",
       EncodePng(3, 1, 8, PNG_COLOR_TYPE_PALETTE, {2, 0, 1}, palette),
       false,
       {PackRgba(1, 2, 3), PackRgba(0, 0, 0), PackRgba(200, 10, 20)},
       {PackRgba(1, 2, 3), PackRgba(0, 0, 0, 0), PackRgba(200, 10, 20)}},
      {"palette with transparency",
       EncodePng(2, 1, 8, PNG_COLOR_TYPE_PALETTE, {0, 1}, palette, {255, 90}),
       true,
       {PackRgba(0, 0, 0), PackRgba(200, 10, 20, 90)},
       {PackRgba(0, 0, 0), PackRgba(200, 10, 20, 90)}},  // has alpha: black stays opaque
      {"4-bit palette",
       EncodePng(2, 1, 4, PNG_COLOR_TYPE_PALETTE, {0x21}, palette),
       false,
       {PackRgba(1, 2, 3), PackRgba(200, 10, 20)},
       {PackRgba(1, 2, 3), PackRgba(200, 10, 20)}},
      {"1-bit grey",
       EncodePng(3, 1, 1, PNG_COLOR_TYPE_GRAY, {0xA0}),
       false,
       {PackRgba(255, 255, 255), PackRgba(0, 0, 0), PackRgba(255, 255, 255)},
       {PackRgba(255, 255, 255), PackRgba(0, 0, 0, 0), PackRgba(255, 255, 255)}},
      {"grey and alpha",
       EncodePng(1, 2, 8, PNG_COLOR_TYPE_GRAY_ALPHA, {7, 200, 0, 0}),
       true,
       {PackRgba(7, 7, 7, 200), PackRgba(0, 0, 0, 0)},
       {PackRgba(7, 7, 7, 200), PackRgba(0, 0, 0, 0)}},
      {"16-bit RGB",
       EncodePng(2, 1, 16, PNG_COLOR_TYPE_RGB,
                 {0x12, 0xFF, 0x34, 0x00, 0x56, 0x80, 0, 0, 0, 0, 0, 9}),
       false,
       {PackRgba(0x12, 0x34, 0x56), PackRgba(0, 0, 0)},
       {PackRgba(0x12, 0x34, 0x56), PackRgba(0, 0, 0, 0)}},  // black once stripped, so masked
      {"8-bit RGBA",
       EncodePng(1, 1, 8, PNG_COLOR_TYPE_RGBA, {9, 8, 7, 6}),
       true,
       {PackRgba(9, 8, 7, 6)},
       {PackRgba(9, 8, 7, 6)}},
  };
  for (const Case& c : cases) {
    DecodedPng decoded;
    std::string error;
    // Ends the test on failure, since the pixels compared below would mean nothing.
    ASSERT_TRUE(DecodePng(c.file.data(), c.file.size(), decoded, &error))
        << c.name << ": " << error;
    EXPECT_EQ(decoded.hasAlpha, c.alpha) << c.name;
    EXPECT_EQ(decoded.pixels, c.pixels) << c.name;
    // The same bytes again, now with the mask rule applied after decoding.
    auto image = ImageFromPng(c.file.data(), c.file.size());
    ASSERT_TRUE(image) << c.name;
    EXPECT_EQ(image->frames[0], c.image) << c.name;
  }
}

}  // namespace
