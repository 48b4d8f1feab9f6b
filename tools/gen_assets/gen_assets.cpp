// gen_assets.cpp -- draws the program's four images and writes them as PNG files.
// Usage: gen_assets OUTPUT_DIR. Deterministic: the same files on every run.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "png_write.h"

namespace {

// Draws two brick tiles, a logo tile and a floor strip in memory, then encodes each as a PNG
// through WritePng. The two brick tiles share one index array under different palettes, so their
// bricks match pixel for pixel. One generator feeds the bricks first and the floor afterwards, so
// an added or removed draw in the bricks changes the floor as well. The logo uses no random
// numbers.
constexpr int kTile = 64;
constexpr int kFloorWidth = 2;
constexpr int kFloorHeight = 350;

struct Rgb {
  uint8_t r, g, b;
  // Ordering by r, then g, then b lets Rgb serve as the key of the std::map in WriteLogo.
  bool operator<(const Rgb& o) const { return std::tie(r, g, b) < std::tie(o.r, o.g, o.b); }
};

// splitmix64: a fixed, portable sequence (the standard distributions are not portable).
struct Rng {
  uint64_t state;
  uint64_t Next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // The top 53 bits scaled by 2^-53 fit a double exactly, so the result is at least 0 and below 1.
  double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
  // Both ends are included: Between(0, 3) takes Next() modulo 4. hi must not be below lo; with hi
  // = lo - 1 the divisor would be zero.
  int Between(int lo, int hi) {
    return lo + static_cast<int>(Next() % static_cast<uint64_t>(hi - lo + 1));
  }
};

// A value from lo..hi whose median is `median`: each half is spread evenly.
int Noise(Rng& rng, int lo, int median, int hi) {
  const double u = rng.Unit();
  // The 0.999 lets truncation reach the upper end of each half. With 55, 100, 121, u = 0.25 gives
  // 77.9995 and so 77, while u = 0.75 gives 110.9995 and so 110.
  const double v = u < 0.5 ? lo + (u / 0.5) * (median - lo + 0.999)
                           : median + ((u - 0.5) / 0.5) * (hi - median + 0.999);
  return std::clamp(static_cast<int>(v), lo, hi);
}

bool WritePalettePng(const std::string& path, const std::vector<uint8_t>& indices,
                     const std::vector<Rgb>& colours) {
  std::vector<png_color> palette(256);
  // Reads 256 entries however few the image uses, so callers must pass at least that many colours.
  for (size_t i = 0; i < 256; ++i) palette[i] = {colours[i].r, colours[i].g, colours[i].b};
  return WritePng(path.c_str(), kTile, kTile, PNG_COLOR_TYPE_PALETTE, indices.data(), kTile, 9,
                  palette.data(), 256);
}

// ---- Wall textures 1 and 2: bricks ----

// Palette of the brick textures: reds 107..255, then greys 55..121, then spare greys.
constexpr int kRedLow = 107;
constexpr int kGreyLow = 55;
constexpr int kGreyBase = 255 - kRedLow + 1;  // first grey index, 149
uint8_t RedIndex(int red) { return static_cast<uint8_t>(red - kRedLow); }
// Reds 107..255 take indices 0..148, so mortar greys 55..121 follow at 149..215.
uint8_t GreyIndex(int grey) { return static_cast<uint8_t>(kGreyBase + grey - kGreyLow); }

std::vector<Rgb> BrickPalette(bool blue) {
  std::vector<Rgb> colours(256);
  for (int i = 0; i < 256; ++i) {
    if (i < kGreyBase) {
      const int red = kRedLow + i;
      // The blue shade sits at the same index as the red it replaces: red 255 becomes (0, 117,
      // 255).
      colours[i] =
          blue ? Rgb{0, static_cast<uint8_t>(std::lround(0.46 * red)), static_cast<uint8_t>(red)}
               : Rgb{static_cast<uint8_t>(red), 0, 0};
    } else {
      const auto grey =
          static_cast<uint8_t>(kGreyLow + (i - kGreyBase));  // 55..161; above 121 unused
      colours[i] = {grey, grey, grey};
    }
  }
  return colours;
}

std::vector<uint8_t> BrickIndices(Rng& rng) {
  struct Band {
    int top, height;
  };
  // Three mortar rows separate the bands. Row 63 together with rows 0 and 1 makes the same joint
  // where the tile repeats vertically.
  const Band bands[] = {{2, 8}, {13, 8}, {24, 8}, {35, 8}, {46, 8}, {57, 6}};
  constexpr int kJoint = 3;
  constexpr int kBright = 236;
  constexpr int kDark = 124;

  std::vector<uint8_t> indices(kTile * kTile);
  for (uint8_t& index : indices)
    index = GreyIndex(Noise(rng, 55, 100, 121));  // mortar everywhere first

  int offset = rng.Between(0, 5);
  for (int b = 0; b < 6; ++b) {
    // Four bricks and four joints fill the 64 columns, wrapping round the edge.
    int lengths[4] = {13, 13, 13, 13};
    // Each move takes columns from one brick and gives them to another, so the lengths still total
    // 52 and, with four joints of 3, fill 64. Moves that would leave a brick outside 9..21 are
    // dropped.
    for (int k = 0; k < 24; ++k) {
      const int from = rng.Between(0, 3);
      const int to = rng.Between(0, 3);
      const int amount = rng.Between(1, 3);
      if (from != to && lengths[from] - amount >= 9 && lengths[to] + amount <= 21) {
        lengths[from] -= amount;
        lengths[to] += amount;
      }
    }
    // Alternate bands start about half a brick further on.
    if (b > 0) offset += (lengths[0] + kJoint) / 2 + rng.Between(-1, 1);
    int start = offset;
    for (int length : lengths) {
      for (int c = 0; c < length; ++c) {
        // offset grows from band to band without being reduced, so the modulo both brings it back
        // into the tile and carries a brick across the right edge to column 0.
        const int x = (start + c) % kTile;
        for (int r = 0; r < bands[b].height; ++r) {
          const int y = bands[b].top + r;
          int red = Noise(rng, 107, 170, 255);
          if (c == length - 1 || r == bands[b].height - 1) red = kDark;
          // Tested after the dark edge, so bright wins at the top right and bottom left corners,
          // where the two edges meet.
          if (c == 0 || r == 0) red = kBright;
          indices[static_cast<size_t>(y * kTile + x)] = RedIndex(red);
        }
      }
      start += length + kJoint;
    }
  }
  return indices;
}

// ---- Wall texture 3: a logo on a dark disc ----

// Our own 5 x 7 capitals, one string per row, '#' for ink.
struct Glyph {
  char letter;
  const char* rows[7];
};
const Glyph kGlyphs[] = {
    {'V', {"#...#", "#...#", "#...#", "#...#", ".#.#.", ".#.#.", "..#.."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'G', {".####", "#....", "#....", "#..##", "#...#", "#...#", ".###."}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
};

const Glyph& GlyphOf(char letter) {
  for (const Glyph& g : kGlyphs)
    if (g.letter == letter) return g;
  // A letter with no glyph ends the program, so new text needs its letters in kGlyphs first.
  std::abort();
}

// Each ink pixel becomes 2 wide (bold) and 2 high.
constexpr int kGlyphWidth = 6;
constexpr int kGlyphHeight = 14;
constexpr int kAdvance = 7;

void Stamp(std::vector<int>& ink, const char* text, int top) {
  const int count = static_cast<int>(std::string(text).size());
  // The last letter has no gap after it: "VESTI" is 5 * 7 - 1 = 34 wide and starts at column 15.
  // Nothing is clipped, so the text must fit the tile.
  const int width = count * kAdvance - 1;
  int left = (kTile - width) / 2;
  for (int i = 0; i < count; ++i, left += kAdvance) {
    const Glyph& glyph = GlyphOf(text[i]);
    for (int gy = 0; gy < 7; ++gy)
      for (int gx = 0; gx < 5; ++gx) {
        if (glyph.rows[gy][gx] != '#') continue;
        // Rows are doubled but columns only thickened, because gy is scaled by 2 and gx is not. A
        // 5 x 7 glyph therefore covers 6 x 14 pixels.
        for (int dy = 0; dy < 2; ++dy)
          for (int dx = 0; dx < 2; ++dx)
            ink[static_cast<size_t>((top + 2 * gy + dy) * kTile + left + gx + dx)] = 1;
      }
  }
}

std::vector<Rgb> LogoPixels() {
  const Rgb ground{196, 199, 198};
  const Rgb rim{96, 110, 136};
  const Rgb letter{240, 202, 96};
  const Rgb shadow{3, 3, 5};
  constexpr double kCentre = 31.5;
  constexpr double kRadius = 28.0;
  constexpr double kRimWidth = 1.6;

  std::vector<int> ink(kTile * kTile, 0);
  Stamp(ink, "VESTI", 16);
  // The two lines cover rows 16..29 and 34..47, leaving 16 rows free above and below.
  Stamp(ink, "GON", 16 + kGlyphHeight + 4);

  std::vector<Rgb> pixels(kTile * kTile);
  for (int y = 0; y < kTile; ++y)
    for (int x = 0; x < kTile; ++x) {
      // 4 x 4 samples per pixel give the disc a smooth edge against the ground.
      int inside = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
          // Samples are measured from the pixel's left edge, where the tile's middle is 32;
          // kCentre counts from pixel centres, hence the added 0.5.
          const double dx = x + (sx + 0.5) / 4 - (kCentre + 0.5);
          const double dy = y + (sy + 0.5) / 4 - (kCentre + 0.5);
          inside += std::hypot(dx, dy) < kRadius;
        }
      const double d = std::hypot(x - kCentre, y - kCentre);
      Rgb disc;
      // The rim starts beyond 25.9, well inside the radius of 28, so the pixels blended with the
      // ground all have the rim colour.
      if (d > kRadius - kRimWidth - 0.5) {
        disc = rim;
      } else {
        // Dark blue-grey at the rim, almost black at the centre, in 16 steps.
        const double t = std::floor(d / (kRadius - kRimWidth) * 16) / 16;
        disc = {static_cast<uint8_t>(4 + 30 * t), static_cast<uint8_t>(5 + 36 * t),
                static_cast<uint8_t>(8 + 50 * t)};
      }
      const double a = inside / 16.0;
      auto mix = [a](uint8_t over, uint8_t under) {
        return static_cast<uint8_t>(std::lround(over * a + under * (1 - a)));
      };
      Rgb p{mix(disc.r, ground.r), mix(disc.g, ground.g), mix(disc.b, ground.b)};
      const size_t i = static_cast<size_t>(y * kTile + x);
      // Ink is tested first so that a shadow never covers a letter. Without x > 0, column 0 would
      // look at the end of an earlier row.
      if (ink[i])
        p = letter;
      else if (x > 0 && y > 0 && ink[i - kTile - 1])
        p = shadow;  // drop shadow down and right
      pixels[i] = p;
    }
  return pixels;
}

bool WriteLogo(const std::string& path) {
  const std::vector<Rgb> pixels = LogoPixels();
  std::map<Rgb, uint8_t> index;
  std::vector<Rgb> colours;
  std::vector<uint8_t> indices;
  for (const Rgb& p : pixels) {
    auto it = index.find(p);
    if (it == index.end()) {
      if (colours.size() == 256) return false;
      // The size before push_back is the index the new colour is about to get, so these two steps
      // must keep their order.
      it = index.emplace(p, static_cast<uint8_t>(colours.size())).first;
      colours.push_back(p);
    }
    indices.push_back(it->second);
  }
  colours.resize(256, Rgb{196, 199, 198});  // unused entries: the ground colour
  return WritePalettePng(path, indices, colours);
}

// ---- Floor strip: a grey ramp ----

bool WriteFloor(const std::string& path, Rng& rng) {
  constexpr int kLevels = 31;
  constexpr int kChecker = 3;
  // 31 runs of 7..12 rows and 30 checker bands of 3 rows make 350 rows.
  int runs[kLevels];
  std::fill(runs, runs + kLevels, 7);
  // The spare rows are 350 - 217 - 90 = 43. The runs can take 31 * 5 = 155 more, so the loop ends;
  // a draw that hits a full run is simply repeated.
  for (int extra = kFloorHeight - kLevels * 7 - (kLevels - 1) * kChecker; extra > 0;) {
    const int k = rng.Between(0, kLevels - 1);
    if (runs[k] < 12) {
      ++runs[k];
      --extra;
    }
  }
  std::vector<uint8_t> rows;
  auto row = [&rows](int left, int right) {
    for (int v : {left, right}) {
      const auto g = static_cast<uint8_t>(v);
      rows.insert(rows.end(), {g, g, g, 255});
    }
  };
  for (int k = 1; k <= kLevels; ++k) {
    // Integer division gives 8 for the first level and exactly 255 for the last.
    const int level = k * 255 / kLevels;
    for (int r = 0; r < runs[k - 1]; ++r) row(level, level);
    if (k == kLevels) break;
    const int next = (k + 1) * 255 / kLevels;
    // Swapping the two levels on alternate rows makes the checker that softens the step to the
    // next grey.
    for (int r = 0; r < kChecker; ++r) r % 2 == 0 ? row(level, next) : row(next, level);
  }
  if (rows.size() != static_cast<size_t>(kFloorWidth * kFloorHeight * 4)) return false;
  return WritePng(path.c_str(), kFloorWidth, kFloorHeight, PNG_COLOR_TYPE_RGBA, rows.data(),
                  kFloorWidth * 4, 9);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_assets OUTPUT_DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  Rng rng{0x5645535449474F4Eull};
  const std::vector<uint8_t> bricks = BrickIndices(rng);
  // The chain stops at the first failure, and images written before it stay on disk.
  const bool ok = WritePalettePng(dir + "/Tile1.png", bricks, BrickPalette(false)) &&
                  WritePalettePng(dir + "/Tile2.png", bricks, BrickPalette(true)) &&
                  WriteLogo(dir + "/Tile3.png") && WriteFloor(dir + "/floor.png", rng);
  if (!ok) {
    std::fprintf(stderr, "gen_assets: could not write the images to %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
