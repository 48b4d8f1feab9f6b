#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "level/level.h"
#include "platform/random.h"
#include "player/player.h"

namespace {

// Holds the keys named by their letters; nothing else.
class HeldKeys final : public Input {
 public:
  explicit HeldKeys(std::string letters) : letters_(std::move(letters)) {}
  bool KeyHeld(int32_t key) override {
    for (const char letter : letters_) {
      const int32_t code = letter == 'W'   ? Keys::W
                           : letter == 'S' ? Keys::S
                           : letter == 'A' ? Keys::A
                                           : Keys::D;
      if (code == key) return true;
    }
    return false;
  }
  bool KeyHit(int32_t) override { return false; }
  bool CloseRequested() override { return false; }
  int32_t PointerX() override { return 0; }
  int32_t PointerY() override { return 0; }
  void WarpPointer(int32_t, int32_t) override {}

 private:
  std::string letters_;
};

Grid Level() {
  LevelTable table{LevelData()};
  Random random(1);
  return BuildGrid(table, random);
}

// Expected positions come from a separate 200-bit calculation (python3 with
// mpmath): the angle difference from the 32-bit yaw, exact cosine and sine,
// the division and the sum with the 32-bit coordinate, rounded to the nearest
// 32-bit float; keys applied in the order W, S, A, D, each from the position
// the previous one stored, walking only where the target's cell has tile 0.
// Every result lies more than 1e-9 away from a 32-bit rounding tie and every
// target more than 1e-12 away from a cell edge, so double-precision work gives
// the same floats.
TEST(Movement, OneFrameOfHeldKeys) {
  struct Case {
    const char* name;
    float x, y, yaw;
    const char* keys;
    float wantX, wantY;
  };
  const Case cases[] = {
      {"no keys", 7.25f, 2.5f, 10.0f, "", 7.25f, 2.5f},
      // Each key alone.
      {"W from the start", 1.5f, 18.5f, 0.0f, "W", 0x1.893cd4p+0f, 0x1.27aaaap+4f},
      {"W straight along +y", 5.5f, 5.5f, 120.0f, "W", 5.5f, 0x1.62aaaap+2f},
      {"W at a fractional yaw", 9.25f, 12.75f, 37.25f, "W", 0x1.29529ap+3f, 0x1.982b14p+3f},
      {"W at a yaw many turns below zero", 14.5f, 9.5f, -1000.0f, "W", 0x1.d0db68p+3f,
       0x1.31057ap+3f},
      {"W at a yaw many turns above zero", 6.5f, 13.5f, 123456.0f, "W", 0x1.a19142p+2f,
       0x1.aeebdcp+3f},
      // 1e9 - 30 is not a 32-bit float: a difference formed in float is 2 degrees off.
      {"W at yaw 1e9", 12.5f, 3.5f, 1e9f, "W", 0x1.8f8b42p+3f, 0x1.bafd02p+1f},
      {"S from the start", 1.5f, 18.5f, 0.0f, "S", 0x1.78752p+0f, 0x1.2878aep+4f},
      {"S straight along +x", 3.5f, 10.5f, 225.0f, "S", 0x1.c55556p+1f, 10.5f},
      {"A from the start", 1.5f, 18.5f, 0.0f, "A", 0x1.83c57p+0f, 0x1.283c56p+4f},
      {"A at yaw 1e9", 12.5f, 3.5f, 1e9f, "A", 0x1.908bcep+3f, 0x1.be787p+1f},
      {"D at a fractional yaw", 10.25f, 3.75f, 90.5f, "D", 0x1.4879bap+3f, 0x1.de2184p+1f},

      // Walking into walls: the whole target point is tested, nothing slides.
      {"W towards a wall corner, each axis alone open", 3.02f, 1.98f, 165.0f, "W", 3.02f, 1.98f},
      {"W into the border", 1.5f, 1.02f, -60.0f, "W", 1.5f, 1.02f},
      {"S into the border", 1.5f, 18.98f, -45.0f, "S", 1.5f, 18.98f},
      {"W inside a wall cell stays put", 0.5f, 10.5f, 30.0f, "W", 0.5f, 10.5f},
      // The target (2.5136, 2 - 3.6e-8) is open; its stored y rounds onto the wall's edge.
      {"the test uses the double sum, not the stored float", 2.5f, 0x1.f5ea1ap+0f, 101.0f, "W",
       0x1.41bc82p+1f, 2.0f},

      // Keys together: each step starts where the previous one left the viewer.
      {"W then S", 1.5f, 18.5f, 0.0f, "WS", 0x1.81b1f4p+0f, 0x1.282358p+4f},
      {"W blocked, S still moves", 1.5f, 1.02f, -60.0f, "WS", 0x1.82c2cp+0f, 0x1.0f6c58p+0f},
      {"S alone is open here", 5.5f, 1.01f, -142.5f, "S", 0x1.62a4d4p+2f, 0x1.012afp+0f},
      {"but after W's step S's target is in the border", 5.5f, 1.01f, -142.5f, "WS",
       0x1.5d5b2cp+2f, 0x1.012afp+0f},
      {"A then D come back", 1.5f, 18.5f, 0.0f, "AD", 1.5f, 18.5f},
      {"all four", 6.5f, 7.5f, 200.0f, "WSAD", 0x1.9fca68p+2f, 0x1.df560ap+2f},

      // Strafing has no wall test and no bound; walking outside the grid meets a wall.
      {"A into a wall cell", 1.01f, 10.5f, 135.0f, "A", 0x1.fa740ep-1f, 10.5f},
      {"D past the grid's low edge", -0.99f, 10.5f, 315.0f, "D", -0x1.02c5fap+0f, 10.5f},
      {"D past the grid's high edge", 19.99f, 10.5f, 135.0f, "D", 0x1.402c6p+4f, 10.5f},
      {"W outside the grid", -1.5f, 5.5f, 0.0f, "W", -1.5f, 5.5f},
      {"S outside the grid", -1.5f, 5.5f, 180.0f, "S", -1.5f, 5.5f},
      {"W just past the high edge", 20.0108f, 10.5f, 135.0f, "W", 20.0108f, 10.5f},
      {"W blocked far outside, A still moves", -5.0f, 25.0f, 0.0f, "WA", -0x1.3f0ea4p+2f,
       0x1.903c56p+4f},
  };
  const Grid grid = Level();
  for (const Case& c : cases) {
    TViewer viewer;
    viewer.x = c.x;
    viewer.y = c.y;
    viewer.yaw = c.yaw;
    viewer.horizon = 33.0f;
    HeldKeys keys(c.keys);
    MoveViewer(viewer, grid, keys);
    EXPECT_EQ(viewer.x, c.wantX) << c.name;
    EXPECT_EQ(viewer.y, c.wantY) << c.name;
    EXPECT_EQ(viewer.yaw, c.yaw) << c.name;  // the keyboard never turns or tilts
    EXPECT_EQ(viewer.horizon, 33.0f) << c.name;
  }
}

}  // namespace
