// golden_frame_test.cpp -- whole frames of the real loop for a table of viewer states, pinned by hash.
// The hashes were taken from the program before its files were reorganised: any change to what a
// frame shows, however small, fails here first. When a change to the picture is intended, print
// the new hashes (VESTIGON_PRINT_GOLDEN=1) and say why in the commit.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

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

TEST_F(HeadlessGame, FramesOfATableOfViewerStatesAreUnchanged) {
  Start();
  ASSERT_TRUE(Frame());  // the first frame is drawn over what start-up left; the rest start cleared
  const bool print = std::getenv("VESTIGON_PRINT_GOLDEN") != nullptr;
  for (const GoldenCase& c : kCases) {
    game->viewer.x = c.x;
    game->viewer.y = c.y;
    game->viewer.yaw = c.yaw;
    game->viewer.horizon = c.horizon;
    ASSERT_TRUE(Frame()) << c.name;
    // No key is held and the pointer rests at the centre: the frame shows exactly this state.
    ASSERT_EQ(game->viewer.yaw, c.yaw) << c.name;
    ASSERT_EQ(game->viewer.horizon, c.horizon) << c.name;
    const uint64_t hash = Fnv1a(headless.lastPresented);
    if (print) std::printf("    %s: 0x%016" PRIx64 "u\n", c.name, hash);
    EXPECT_EQ(hash, c.hash) << c.name;
  }
}

}  // namespace
