// soak_test.cpp -- long runs of random input through the real start-up and frame loop.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/headless_game.h"

// Instrumented builds run the loop many times slower: they soak fewer frames.
#if defined(__SANITIZE_ADDRESS__)
#define SOAK_INSTRUMENTED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SOAK_INSTRUMENTED 1
#endif
#endif

namespace {

#ifdef SOAK_INSTRUMENTED
constexpr int64_t kDefaultFrames = 3'000;
#else
constexpr int64_t kDefaultFrames = 100'000;
#endif
constexpr uint32_t kDefaultSeed = 20'240'611;

// VESTIGON_SOAK_FRAMES and VESTIGON_SOAK_SEED override the defaults for longer or other runs.
int64_t FromEnvironment(const char* name, int64_t fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::strtoll(text, nullptr, 10) : fallback;
}

constexpr std::array<int32_t, 4> kMoveKeys = {Keys::W, Keys::S, Keys::A, Keys::D};
constexpr int32_t kHugeJump = 100'000;
// Strafing moves 1/48 of a unit a frame; the grid with its outer band (-1..20) is at most
// 29.7 units across, so this many steps carry the viewer out from anywhere inside it.
constexpr int32_t kMaxExcursionSteps = 1450;

enum class Phase { Chaos, Excursion, Wall, Home };

const char* Name(Phase phase) {
  switch (phase) {
    case Phase::Chaos: return "random keys and pointer";
    case Phase::Excursion: return "strafing out of the grid and back";
    case Phase::Wall: return "standing in a wall";
    case Phase::Home: return "strafing back onto open floor";
  }
  return "?";
}

bool InsideGrid(float x, float y) { return x > -1.0f && x < 20.0f && y > -1.0f && y < 20.0f; }

class Soak : public HeadlessGame {
 protected:
  // Everything a failure message needs to name the frame and the state it failed in.
  std::string Where() const {
    std::ostringstream out;
    out.precision(9);
    const TViewer& v = game->viewer;
    out << "seed " << seed << ", frame " << frame << " (" << Name(phase) << ", held";
    for (size_t k = 0; k < kMoveKeys.size(); ++k)
      if (held[k]) out << ' ' << static_cast<char>(kMoveKeys[k]);
    out << "): x " << v.x << " y " << v.y << " yaw " << v.yaw << " horizon " << v.horizon
        << " columnsPerDegree " << v.columnsPerDegree;
    return out.str();
  }

  bool OnOpenFloor() const {
    const TViewer& v = game->viewer;
    return InsideGrid(v.x, v.y) && CellAt(game->grid, v.x, v.y).tile == 0;
  }

  int32_t Roll(int32_t lo, int32_t hi) {
    return std::uniform_int_distribution<int32_t>(lo, hi)(rng);
  }
  bool Chance(double p) { return std::bernoulli_distribution(p)(rng); }

  // Events for the next tick: the window system reports them during this frame's wait.
  int32_t NextTick() const { return headless.ticksElapsed + 1; }
  void Press(size_t k, bool down) {
    if (held[k] == down) return;
    held[k] = down;
    if (down)
      headless.KeyDownAt(NextTick(), kMoveKeys[k]);
    else
      headless.KeyUpAt(NextTick(), kMoveKeys[k]);
  }
  void ReleaseAll() {
    for (size_t k = 0; k < kMoveKeys.size(); ++k) Press(k, false);
  }
  void Point(int32_t dx, int32_t dy) {
    headless.PointerAt(NextTick(), kLookCentre.x + dx, kLookCentre.y + dy);
  }
  int32_t JumpSize() {
    switch (Roll(0, 3)) {
      case 0: return kHugeJump;
      case 1: return -kHugeJump;
      case 2: return 0;
      default: return Roll(-kHugeJump, kHugeJump);
    }
  }
  void RandomPointer() {
    const int32_t kind = Roll(0, 99);
    if (kind < 55)
      Point(Roll(-8, 8), Roll(-8, 8));
    else if (kind < 75)
      Point(Roll(-400, 400), Roll(-30, 30));
    else if (kind < 90) {
      // Back to a row on the screen: huge jumps alone would keep the horizon at its limits.
      Point(Roll(-8, 8), static_cast<int32_t>(game->viewer.horizon) - Roll(20, 220));
    } else {
      ++hugeJumps;
      Point(JumpSize(), JumpSize());
    }
  }
  // Turns so that strafing right (D) heads for (tx, ty): the strafe heading is yaw - 135
  // degrees, and pointer right turns towards smaller angles.
  void TurnStrafeTowards(float tx, float ty) {
    const TViewer& v = game->viewer;
    const double want = std::atan2(ty - v.y, tx - v.x) * 180.0 / std::numbers::pi + 135.0;
    const double turn = std::remainder(static_cast<double>(v.yaw) - want, 360.0);
    if (std::abs(turn) >= 1.0) Point(static_cast<int32_t>(std::lround(turn)), 0);
  }

  // One pass of the loop with every check; false once something failed.
  bool Step() {
    ++frame;
    const TViewer before = game->viewer;
    const int32_t presentsBefore = headless.presents;
    if (!Frame()) {
      ADD_FAILURE() << "the loop ended without Escape or a close request at " << Where();
      return false;
    }
    if (headless.presents != presentsBefore + 1) {
      ADD_FAILURE() << headless.presents - presentsBefore << " presents at " << Where();
      return false;
    }
    const TViewer& v = game->viewer;
    // On open floor with the eye line on the screen, walls are in view: a step or a turn at the
    // same tilt has to show. (In a wall or outside the grid every strip starts in a wall and
    // only the floor is drawn; near the tilt limits the walls are off the screen.)
    const bool changed = headless.lastPresented != previousPicture;
    const bool wallsInView = OnOpenFloor() && v.horizon >= 0.0f && v.horizon <= 200.0f;
    if (wallsInView) ++framesWithWallsInView;
    if (wallsInView && v.horizon == before.horizon && (v.x != before.x || v.y != before.y || v.yaw != before.yaw)) {
      ++movedOnFloor;
      if (changed) ++movedOnFloorShown;
    }
    previousPicture.swap(headless.lastPresented);

    for (const float field : {v.x, v.y, v.yaw, v.horizon, v.columnsPerDegree}) {
      if (!std::isfinite(field)) {
        ADD_FAILURE() << "a viewer field is not finite at " << Where();
        return false;
      }
    }
    if (!(v.horizon >= -80.0f && v.horizon <= 240.0f)) {
      ADD_FAILURE() << "the horizon left -80..240 at " << Where();
      return false;
    }
    if (v.horizon == -80.0f) ++framesAtLowest;
    if (v.horizon == 240.0f) ++framesAtHighest;
    if (!InsideGrid(v.x, v.y))
      ++framesOutside;
    else if (CellAt(game->grid, v.x, v.y).tile != 0)
      ++framesInWall;
    return true;
  }

  bool Chaos(int32_t frames) {
    for (int32_t i = 0; i < frames && frame < total; ++i) {
      // Keys are held about a quarter of the time, so walking and strafing mix.
      for (size_t k = 0; k < kMoveKeys.size(); ++k)
        if (Chance(held[k] ? 0.06 : 0.02)) Press(k, !held[k]);
      if (Chance(0.3)) RandomPointer();
      if (Chance(0.001)) {  // the window loses the focus: the backend lets go of every key
        headless.FocusChangeAt(NextTick());
        held.fill(false);
      }
      if (Chance(0.01)) headless.Spend(Roll(1, 80));  // a slow frame: ticks are skipped
      if (!Step()) return false;
      // In a wall or out of the grid only the floor is drawn: come back before long.
      stuckFor = OnOpenFloor() ? 0 : stuckFor + 1;
      if (stuckFor > 60) break;
    }
    return true;
  }

  // Out along the strafe line until half a unit past the grid's edge, then as many steps back,
  // with the view held still.
  bool Excursion() {
    ReleaseAll();
    Point(0, static_cast<int32_t>(game->viewer.horizon) - Roll(20, 220));  // walls in view
    if (!Step() || !Step()) return false;  // let the releases and any last movement land
    const float startX = game->viewer.x;
    const float startY = game->viewer.y;
    const size_t out = Chance(0.5) ? 2 : 3;  // A or D
    const size_t back = out == 2 ? 3 : 2;
    // A press lands during the wait of the frame it was scheduled for: the key acts from the
    // next frame on, and a release scheduled for a frame still lets that frame move.
    Press(out, true);
    int32_t steps = -1;  // the first frame only takes in the press
    int32_t outside = 0;
    for (bool turn = false; !turn;) {
      turn = outside >= 24 || steps + 1 >= kMaxExcursionSteps;
      if (turn) {
        Press(out, false);
        Press(back, true);
      }
      if (!Step()) return false;
      ++steps;
      if (!InsideGrid(game->viewer.x, game->viewer.y)) ++outside;
    }
    for (int32_t i = 1; i <= steps; ++i) {
      if (i == steps) Press(back, false);
      if (!Step()) return false;
    }
    const bool left = outside > 0;
    const bool returned =
        std::abs(game->viewer.x - startX) < 0.01f && std::abs(game->viewer.y - startY) < 0.01f;
    if (!left || !returned) {
      ADD_FAILURE() << "strafing " << steps << " frames out from (" << startX << ", " << startY
                    << ") and back: " << (left ? "" : "never left the grid, ")
                    << (returned ? "" : "did not come back, ") << "at " << Where();
      return false;
    }
    ++excursions;
    return true;
  }

  // Strafes until inside a wall cell of the grid, then turns, tilts and tries to walk there.
  bool Wall() {
    ReleaseAll();
    Press(Chance(0.5) ? 2 : 3, true);
    for (int32_t i = 0; i < 1500; ++i) {
      if (!Step()) return false;
      if (InsideGrid(game->viewer.x, game->viewer.y) &&
          CellAt(game->grid, game->viewer.x, game->viewer.y).tile != 0)
        break;
    }
    ReleaseAll();
    const int32_t stay = Roll(30, 300);
    for (int32_t i = 0; i < stay; ++i) {
      const size_t walk = Chance(0.5) ? 0 : 1;  // W or S: walking is refused inside
      if (Chance(0.05)) Press(walk, !held[walk]);
      if (Chance(0.5)) RandomPointer();
      if (!Step()) return false;
    }
    ReleaseAll();
    return true;
  }

  // From a wall or outside the grid, steers the strafe line at the middle and strafes back in.
  bool Home() {
    ReleaseAll();
    Press(3, true);
    for (int32_t i = 0; i < 6000 && !OnOpenFloor(); ++i) {
      if (i % 32 == 0) TurnStrafeTowards(10.5f, 13.5f);  // an open cell near the middle
      if (!Step()) return false;
    }
    if (!OnOpenFloor()) {
      ADD_FAILURE() << "strafing back onto open floor never arrived at " << Where();
      return false;
    }
    ++homecomings;
    ReleaseAll();
    return true;
  }

  uint32_t seed = static_cast<uint32_t>(FromEnvironment("VESTIGON_SOAK_SEED", kDefaultSeed));
  int64_t total = FromEnvironment("VESTIGON_SOAK_FRAMES", kDefaultFrames);
  std::mt19937 rng{seed};
  int64_t frame = 0;
  int32_t stuckFor = 0;
  Phase phase = Phase::Chaos;
  std::array<bool, kMoveKeys.size()> held{};
  std::vector<Rgba> previousPicture;
  int64_t framesWithWallsInView = 0, movedOnFloor = 0, movedOnFloorShown = 0, framesAtLowest = 0, framesAtHighest = 0,
          framesOutside = 0, framesInWall = 0, hugeJumps = 0, excursions = 0, homecomings = 0;
};

TEST_F(Soak, RandomInputKeepsTheViewerFiniteAndTheLoopRunning) {
  headless.answer = Answer::Yes;
  Start();
  bool ok = true;
  // One of each first, so that short runs too have been out of the grid and in a wall.
  const Phase opening[] = {Phase::Chaos, Phase::Excursion, Phase::Wall};
  size_t opened = 0;
  while (ok && frame < total) {
    if (!OnOpenFloor())
      phase = Phase::Home;
    else if (opened < std::size(opening))
      phase = opening[opened++];
    else {
      const int32_t pick = Roll(0, 9);
      phase = pick < 7 ? Phase::Chaos : pick < 8 ? Phase::Excursion : Phase::Wall;
    }
    switch (phase) {
      case Phase::Chaos: ok = Chaos(opened == 1 ? 300 : Roll(200, 2000)); break;
      case Phase::Excursion: ok = Excursion(); break;
      case Phase::Wall: ok = Wall(); break;
      case Phase::Home: ok = Home(); break;
    }
  }
  ASSERT_TRUE(ok) << "the soak stopped at the failure above";

  // Escape, at the very end, still ends the loop after the frame that sees it.
  headless.KeyDownAt(NextTick(), Keys::Escape);
  EXPECT_FALSE(Frame()) << "Escape did not end the loop after " << frame << " frames";

  // The run did what it set out to do, so it cannot pass by doing nothing.
  std::cout << "soak: seed " << seed << ", " << frame << " frames; " << movedOnFloorShown << " of "
            << movedOnFloor << " steps or turns on open floor shown; " << hugeJumps
            << " huge pointer jumps; " << excursions << " trips out of the grid and back; "
            << homecomings << " returns to open floor; " << framesOutside
            << " frames outside the grid, " << framesInWall << " in walls; horizon at -80 in "
            << framesAtLowest << ", at 240 in " << framesAtHighest << "\n";
  EXPECT_GE(frame, total);
  // Measured against the frames that could show a step or a turn: how a run divides its frames
  // among the phases depends on the seed, and a short one may spend most of them in walls.
  EXPECT_GT(movedOnFloor, framesWithWallsInView / 10) << framesWithWallsInView << " frames with walls in view";
  EXPECT_GT(movedOnFloor, 0);
  EXPECT_GE(movedOnFloorShown, movedOnFloor * 99 / 100) << "steps and turns did not show";
  EXPECT_GT(hugeJumps, 0);
  EXPECT_GT(excursions, 0);
  EXPECT_GT(framesOutside, 0);
  EXPECT_GT(framesInWall, 0);
  EXPECT_GT(framesAtLowest, 0);
  EXPECT_GT(framesAtHighest, 0);
}

}  // namespace
