// The four embedded images: formats, no black, and the character each must have.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "image/embedded.h"
#include "image/png_decode.h"

namespace {

// Pins down the look of the four embedded images by reading them in two ways. One walks the PNG
// chunks of the stored bytes, which shows the bit depth, colour type and palette size; the other
// runs the program's decoder and judges the pixels. The tests share no state and look images up by
// name. A failed decode is reported where it happens, and size assertions come before indexing.
// Black is banned because the mask rule turns exact black transparent, which would punch holes in
// a wall.
struct Header {
  uint32_t width = 0, height = 0;
  // PNG colour type 0 is greyscale, so the default is -1 to tell "no IHDR seen" from a real type.
  int depth = 0, colourType = -1;
  size_t paletteEntries = 0;
  bool transparency = false;
};

// The upper bytes are widened first, since a byte of 128 or more shifted left by 24 as an int
// would run into the sign bit. Bytes 00 00 01 5E give 256 + 94 = 350.
uint32_t BigEndian(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Reads the chunk list as stored in the file.
Header Inspect(const EmbeddedData& file) {
  Header h;
  // Starts after the 8-byte PNG signature. A chunk is a 4-byte length, a 4-byte type, the data and
  // a 4-byte checksum, so the smallest takes 12 bytes and the step is 12 plus the length.
  for (size_t at = 8; at + 12 <= file.size;) {
    const uint32_t length = BigEndian(file.data + at);
    const std::string type(reinterpret_cast<const char*>(file.data + at + 4), 4);
    const uint8_t* data = file.data + at + 8;
    if (type == "IHDR") {
      h.width = BigEndian(data);
      h.height = BigEndian(data + 4);
      h.depth = data[8];
      h.colourType = data[9];
    }
    // Three bytes per palette entry: 768 bytes give 256 entries.
    if (type == "PLTE") h.paletteEntries = length / 3;
    if (type == "tRNS") h.transparency = true;
    at += 12 + length;
  }
  return h;
}

DecodedPng Decode(const char* name) {
  const EmbeddedData* file = FindEmbedded(EmbeddedImages(), name);
  DecodedPng decoded;
  // ADD_FAILURE does not end the test, so the caller still gets a result and has to check its size
  // before indexing.
  if (!file || !DecodePng(file->data, file->size, decoded))
    ADD_FAILURE() << name << " does not decode";
  return decoded;
}

// Black counts as grey and not as red, so in the brick test it fails the lower bound on mortar
// greys.
bool IsGrey(Rgba p) { return RedOf(p) == GreenOf(p) && GreenOf(p) == BlueOf(p); }
bool IsRed(Rgba p) { return GreenOf(p) == 0 && BlueOf(p) == 0 && RedOf(p) > 0; }

TEST(Assets, FormatsAndNoBlackOrTransparentPixel) {
  struct Case {
    const char* name;
    uint32_t w, h;
    int colourType;
    size_t paletteEntries;
  };
  // Colour type 3 is indexed, here with a full palette; type 6 is RGBA, which needs none.
  const Case cases[] = {{"Tile1.png", 64, 64, 3, 256},
                        {"Tile2.png", 64, 64, 3, 256},
                        {"Tile3.png", 64, 64, 3, 256},
                        {"floor.png", 2, 350, 6, 0}};
  for (const Case& c : cases) {
    const EmbeddedData* file = FindEmbedded(EmbeddedImages(), c.name);
    ASSERT_TRUE(file) << c.name;
    const Header h = Inspect(*file);
    EXPECT_EQ(h.width, c.w) << c.name;
    EXPECT_EQ(h.height, c.h) << c.name;
    EXPECT_EQ(h.depth, 8) << c.name;
    EXPECT_EQ(h.colourType, c.colourType) << c.name;
    EXPECT_EQ(h.paletteEntries, c.paletteEntries) << c.name;
    EXPECT_FALSE(h.transparency) << c.name;
    const DecodedPng image = Decode(c.name);
    // Drops the alpha byte, so black counts whatever its alpha.
    const auto black = std::count_if(image.pixels.begin(), image.pixels.end(),
                                     [](Rgba p) { return (p & 0xFFFFFFu) == 0; });
    const auto seeThrough = std::count_if(image.pixels.begin(), image.pixels.end(),
                                          [](Rgba p) { return AlphaOf(p) != 255; });
    EXPECT_EQ(black, 0) << c.name;
    EXPECT_EQ(seeThrough, 0) << c.name;
  }
}

// Sorts the pixels into grey mortar and red brick, checks them against the row layout and gathers
// shades for the medians at the end. Bands start 11 rows apart, 8 of brick and 3 of mortar. The
// last is cut to 6 by mortar row 63, which joins rows 0 and 1 into a 3-row joint when the texture
// repeats.
TEST(Assets, BricksHaveBandsMortarEdgesAndNoise) {
  const DecodedPng t = Decode("Tile1.png");
  ASSERT_EQ(t.pixels.size(), 64u * 64u);
  auto at = [&](int x, int y) { return t.pixels[size_t(y * 64 + x)]; };
  const int mortarRows[] = {0, 1, 10, 11, 12, 21, 22, 23, 32, 33, 34, 43, 44, 45, 54, 55, 56, 63};
  const int bandTops[] = {2, 13, 24, 35, 46, 57};
  std::vector<int> insideReds, mortarGreys;
  for (int y = 0; y < 64; ++y) {
    const bool mortarRow =
        std::find(std::begin(mortarRows), std::end(mortarRows), y) != std::end(mortarRows);
    const bool topRow =
        std::find(std::begin(bandTops), std::end(bandTops), y) != std::end(bandTops);
    int reds = 0;
    for (int x = 0; x < 64; ++x) {
      const Rgba p = at(x, y);
      if (IsGrey(p)) {
        EXPECT_GE(RedOf(p), 55u) << x << "," << y;
        EXPECT_LE(RedOf(p), 121u) << x << "," << y;
        mortarGreys.push_back(int(RedOf(p)));
        continue;
      }
      ASSERT_TRUE(IsRed(p)) << x << "," << y;
      EXPECT_FALSE(mortarRow) << "brick in mortar row " << y;
      EXPECT_GE(RedOf(p), 107u);
      ++reds;
      if (topRow) {
        EXPECT_EQ(RedOf(p), 236u) << "top edge at " << x << "," << y;
      }
      // Highlight and shadow shades stay out of the sample, so the median describes the noisy
      // inside of the bricks.
      const bool edge = RedOf(p) == 236 || RedOf(p) == 124;
      if (!edge) insideReds.push_back(int(RedOf(p)));
    }
    if (!mortarRow) {
      EXPECT_GE(reds, 40) << "row " << y << " is mostly bricks";
    }
    // Joints are 3 wide: a row of bricks never has a lone grey pixel between reds.
    for (int x = 0; x < 64 && !mortarRow; ++x)
      if (IsGrey(at(x, y))) {
        // Neighbours wrap around: at x = 0 they are 1 and 63, so a joint may straddle the seam.
        EXPECT_TRUE(IsGrey(at((x + 1) % 64, y)) || IsGrey(at((x + 63) % 64, y))) << x << "," << y;
      }
  }
  // Takes a copy because nth_element reorders its input. An even count gives the upper of the two
  // middle values.
  auto median = [](std::vector<int> v) {
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  EXPECT_NEAR(median(insideReds), 170, 8);
  EXPECT_NEAR(median(mortarGreys), 100, 6);
}

// Mortar must be identical in both textures; a brick's red value moves to blue, with about 0.46 of
// it in green. Red 236 gives 0.46 * 236 + 0.5 = 109.06, so greens 108 to 110 pass.
TEST(Assets, BlueBricksAreTheRedOnesUnderAPaletteSwap) {
  const DecodedPng red = Decode("Tile1.png");
  const DecodedPng blue = Decode("Tile2.png");
  ASSERT_EQ(red.pixels.size(), blue.pixels.size());
  for (size_t i = 0; i < red.pixels.size(); ++i) {
    const Rgba r = red.pixels[i];
    const Rgba b = blue.pixels[i];
    if (IsGrey(r)) {
      EXPECT_EQ(b, r) << "pixel " << i;
      continue;
    }
    ASSERT_TRUE(IsRed(r)) << "pixel " << i;
    EXPECT_EQ(RedOf(b), 0u) << "pixel " << i;
    EXPECT_EQ(BlueOf(b), RedOf(r)) << "pixel " << i;
    EXPECT_LE(std::abs(int(GreenOf(b)) - int(0.46 * RedOf(r) + 0.5)), 1) << "pixel " << i;
  }
}

TEST(Assets, LogoSitsOnALightGreyGroundWithADarkDisc) {
  const DecodedPng logo = Decode("Tile3.png");
  ASSERT_EQ(logo.pixels.size(), 64u * 64u);
  for (size_t corner : {size_t(0), size_t(63), size_t(63 * 64), size_t(64 * 64 - 1)})
    EXPECT_EQ(logo.pixels[corner], PackRgba(196, 199, 198));
  // A channel sum below 30 stands for dark, since the format test rules out exact black.
  const auto nearBlack = std::count_if(logo.pixels.begin(), logo.pixels.end(), [](Rgba p) {
    return RedOf(p) + GreenOf(p) + BlueOf(p) < 30;
  });
  EXPECT_GT(nearBlack, 200);
}

TEST(Assets, FloorIsAGreyRampOf31LevelsWithCheckeredSteps) {
  const DecodedPng floor = Decode("floor.png");
  ASSERT_EQ(floor.pixels.size(), 700u);
  // Level k is 255 * (k + 1) / 31 cut to a whole number: the third is 765 / 31 = 24.67, so 24.
  const std::vector<int> levels{8,   16,  24,  32,  41,  49,  57,  65,  74,  82,  90,
                                98,  106, 115, 123, 131, 139, 148, 156, 164, 172, 180,
                                189, 197, 205, 213, 222, 230, 238, 246, 255};
  std::vector<int> seen, runs;
  int previousMean2 = -1;
  for (int y = 0; y < 350;) {
    const Rgba left = floor.pixels[size_t(2 * y)];
    const Rgba right = floor.pixels[size_t(2 * y + 1)];
    ASSERT_TRUE(IsGrey(left) && IsGrey(right)) << "row " << y;
    // Twice the row's mean, which keeps it whole. Between levels 8 and 16 it goes 16, 24, 32, so
    // it must not fall across a step either.
    const int mean2 = int(RedOf(left) + RedOf(right));
    EXPECT_GE(mean2, previousMean2) << "row " << y;
    previousMean2 = mean2;
    if (left == right) {
      // A run opens when the shade changes, so runs[k] is the length of the run of seen[k].
      if (runs.empty() || seen.back() != int(RedOf(left))) {
        seen.push_back(int(RedOf(left)));
        runs.push_back(0);
      }
      ++runs.back();
      ++y;
      continue;
    }
    // A change of level: three rows of a two-column checker of the neighbouring levels.
    ASSERT_FALSE(seen.empty()) << "row " << y;
    const size_t k = seen.size() - 1;
    // Keeps levels[k + 1] below within the list.
    ASSERT_LT(k + 1, levels.size());
    for (int r = 0; r < 3; ++r, ++y) {
      const Rgba l = floor.pixels[size_t(2 * y)];
      const Rgba rr = floor.pixels[size_t(2 * y + 1)];
      const int a = levels[k], b = levels[k + 1];
      EXPECT_EQ(int(RedOf(l)), r % 2 == 0 ? a : b) << "row " << y;
      EXPECT_EQ(int(RedOf(rr)), r % 2 == 0 ? b : a) << "row " << y;
    }
  }
  EXPECT_EQ(seen, levels);
  for (size_t k = 0; k < runs.size(); ++k) {
    // 30 steps of 3 rows take 90 of the 350, leaving 260 for 31 runs, about 8.4 each.
    EXPECT_GE(runs[k], 7) << "level " << seen[k];
    EXPECT_LE(runs[k], 12) << "level " << seen[k];
  }
}

}  // namespace
