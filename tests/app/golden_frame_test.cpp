// golden_frame_test.cpp -- whole frames of the real loop for a table of viewer states, pinned as
// pictures (tests/app/golden/NAME.png) and by hash. Any change to what a frame shows, however
// small, fails here first, and leaves NAME.actual.png and NAME.diff.png (differing pixels red)
// in the build's test-output/golden. When a change to the picture is intended, write the new
// pictures and print their hashes (VESTIGON_WRITE_GOLDEN=1) and say why in the commit.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "image/png_decode.h"
#include "png_write.h"
#include "support/headless_game.h"

namespace {

struct GoldenCase {
  const char* name;
  float x, y, yaw, horizon;
  uint64_t hash;  // FNV-1a over the presented RGBA pixels
};

const GoldenCase kCases[] = {
    {"start", 1.5f, 18.5f, 0.0f, 0.0f, 0x141bcf68f5955e43u},
    {"wall_near_ahead", 1.5f, 18.5f, 100.0f, 0.0f, 0x528faf1d07734bb4u},
    {"nose_on_wall", 1.04f, 10.5f, 148.0f, 60.0f, 0x540f6eb32155169au},
    {"open_room_far_walls", 10.5f, 10.5f, 45.0f, 40.0f, 0x0655cab74599b2c5u},
    {"horizon_lowest", 5.5f, 14.5f, -30.0f, -80.0f, 0x3babf1daf31f6814u},
    {"horizon_highest", 5.5f, 14.5f, 200.0f, 240.0f, 0xb370ce23bb5c9911u},
    {"yaw_many_turns", 8.25f, 12.75f, 123456.0f, 100.0f, 0xfa331a7f9afa28ecu},
    {"yaw_past_2_24", 8.25f, 12.75f, -1.0e9f, 17.0f, 0x0e9f42d64809edf4u},
    {"inside_a_wall", 0.5f, 0.5f, 30.0f, 0.0f, 0xe0ae4c7e93ca7ef5u},
    {"outside_the_grid", -3.0f, 25.0f, 300.0f, 120.0f, 0x7dbce0486291e25du},
    {"on_a_cell_edge", 2.0f, 17.0f, 90.0f, -40.0f, 0x8329e40f2f8df04bu},
};

uint64_t Fnv1a(const std::vector<Rgba>& pixels) {
  uint64_t hash = 0xcbf29ce484222325u;
  for (const Rgba p : pixels) {
    for (int shift = 0; shift < 32; shift += 8) {
      hash ^= (p >> shift) & 0xFFu;
      hash *= 0x100000001b3u;
    }
  }
  return hash;
}

// The build's own folders, unless the environment names others: a cross build run against
// another checkout (the Debian 13 root runs this machine's Windows build in its copy).
std::string Folder(const char* variable, const char* built) {
  const char* named = std::getenv(variable);
  return named && *named ? named : built;
}

std::string GoldenPath(const std::string& name) {
  return Folder("VESTIGON_GOLDEN_DIR", VESTIGON_GOLDEN_DIR) + "/" + name + ".png";
}

// A frame kept as a PNG; nullopt where the file is missing, malformed or not a whole frame.
std::optional<std::vector<Rgba>> ReadFrame(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  DecodedPng png;
  if (bytes.empty() || !DecodePng(bytes.data(), bytes.size(), png) || png.width != Canvas::kWidth ||
      png.height != Canvas::kHeight) {
    return std::nullopt;
  }
  return png.pixels;
}

// The frames are opaque: R, G, B are kept, and the hash check says if alpha ever is not. Written
// as render_view writes its pictures, so that its start frame can be compared byte for byte.
bool WriteFrame(const std::string& path, const std::vector<Rgba>& pixels) {
  std::vector<unsigned char> rows;
  rows.reserve(pixels.size() * 3);
  for (const Rgba p : pixels) {
    rows.insert(rows.end(), {static_cast<unsigned char>(RedOf(p)), static_cast<unsigned char>(GreenOf(p)),
                             static_cast<unsigned char>(BlueOf(p))});
  }
  return WritePng(path.c_str(), Canvas::kWidth, Canvas::kHeight, PNG_COLOR_TYPE_RGB, rows.data(),
                  Canvas::kWidth * 3, -1);
}

// Where the two frames differ, pure red; elsewhere the expected frame at a third of its brightness.
std::vector<Rgba> Difference(const std::vector<Rgba>& expected, const std::vector<Rgba>& actual) {
  std::vector<Rgba> diff(expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    if (expected[i] != actual[i]) {
      diff[i] = PackRgba(255, 0, 0);
      continue;
    }
    diff[i] = PackRgba(RedOf(expected[i]) / 3, GreenOf(expected[i]) / 3, BlueOf(expected[i]) / 3);
  }
  return diff;
}

std::string Hex(Rgba p) {
  char text[16];
  std::snprintf(text, sizeof text, "#%02x%02x%02x%02x", RedOf(p), GreenOf(p), BlueOf(p), p >> 24);  // RGBA
  return text;
}

// Leaves the frame that came and a difference picture for a failed case; the line that says so.
std::string Explain(const std::string& name, const std::vector<Rgba>& expected, const std::vector<Rgba>& actual) {
  size_t first = 0;
  while (first < expected.size() && expected[first] == actual[first]) ++first;
  std::string line = name + ": first differing pixel ";
  if (first < expected.size()) {
    line += "(" + std::to_string(first % Canvas::kWidth) + ", " + std::to_string(first / Canvas::kWidth) +
            "): expected " + Hex(expected[first]) + ", got " + Hex(actual[first]);
  } else {
    line += "none (the stored picture disagrees with its hash)";
  }
  const std::filesystem::path dir = Folder("VESTIGON_TEST_OUTPUT_DIR", VESTIGON_TEST_OUTPUT_DIR) + "/golden";
  std::error_code made;
  std::filesystem::create_directories(dir, made);
  const std::string actualPath = (dir / (name + ".actual.png")).string();
  const std::string diffPath = (dir / (name + ".diff.png")).string();
  if (WriteFrame(actualPath, actual) && WriteFrame(diffPath, Difference(expected, actual))) {
    line += "; see " + actualPath + " and " + diffPath;
  } else {
    line += "; could not write the pictures into " + dir.string();
  }
  return line;
}

TEST_F(HeadlessGame, FramesOfATableOfViewerStatesAreUnchanged) {
  Start();
  ASSERT_TRUE(Frame());  // the first frame is drawn over what start-up left; the rest start cleared
  const bool write = std::getenv("VESTIGON_WRITE_GOLDEN") != nullptr;
  for (const GoldenCase& c : kCases) {
    game->viewer.x = c.x;
    game->viewer.y = c.y;
    game->viewer.yaw = c.yaw;
    game->viewer.horizon = c.horizon;
    ASSERT_TRUE(Frame()) << c.name;
    // No key is held and the pointer rests at the centre: the frame shows exactly this state.
    ASSERT_EQ(game->viewer.yaw, c.yaw) << c.name;
    ASSERT_EQ(game->viewer.horizon, c.horizon) << c.name;
    const std::vector<Rgba>& frame = headless.lastPresented;
    const uint64_t hash = Fnv1a(frame);
    if (write) {
      std::printf("    %s: 0x%016" PRIx64 "u\n", c.name, hash);
      ASSERT_TRUE(WriteFrame(GoldenPath(c.name), frame)) << GoldenPath(c.name);
    }
    const std::optional<std::vector<Rgba>> golden = ReadFrame(GoldenPath(c.name));
    ASSERT_TRUE(golden) << "no 320 x 240 picture at " << GoldenPath(c.name);
    EXPECT_EQ(Fnv1a(*golden), c.hash) << c.name << ": the stored picture is not the one the hash names";
    if (hash != c.hash || frame != *golden) ADD_FAILURE() << Explain(c.name, *golden, frame);
  }
}

}  // namespace
