/*
 * Follows a game pad from raw stick positions to held keys and pointer moves, one layer at a time:
 * the stick rule alone, a Pad fed readings, several pads joined by GamePads, and GameInput, where
 * pad, keyboard and focus meet. No device or clock is involved; Pad and GameInput are given each
 * reading with its time in milliseconds, so the expected moves can be computed by hand. Turning
 * depends on the time between two readings, so the first one moves nothing, while walking keys are
 * held from a single reading. Stick y grows downward: -1 is forward on the left stick and up on
 * the right.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/input/game_input.h"
#include "platform/input/pad.h"
#include "platform/input/stick.h"
#include "platform/platform.h"
#include "platform/sdl/game_pads.h"

namespace {

// StickKeys are bits that can be joined with |, unlike the Keys codes that Pad::Holds is asked
// about one at a time.
constexpr uint32_t W = StickKeys::W;
constexpr uint32_t A = StickKeys::A;
constexpr uint32_t S = StickKeys::S;
constexpr uint32_t D = StickKeys::D;

// Gathers the four answers into one mask, so a comparison catches a key held by mistake as well as
// a missing one.
uint32_t HeldKeys(const Pad& pad) {
  return (pad.Holds(Keys::W) ? W : 0) | (pad.Holds(Keys::A) ? A : 0) | (pad.Holds(Keys::S) ? S : 0) |
         (pad.Holds(Keys::D) ? D : 0);
}

// Whatever is not set here keeps PadReading's default, which the tests use as a pad at rest.
PadReading Left(float x, float y) {
  PadReading r;
  r.leftX = x;
  r.leftY = y;
  return r;
}

PadReading Right(float x, float y) {
  PadReading r;
  r.rightX = x;
  r.rightY = y;
  return r;
}

TEST(Stick, APushHoldsTheKeysItLeansToPastTheDeadZone) {
  struct Case {
    const char* name;
    double dx, dy;
    uint32_t keys;
  };
  // With dy at -1 the edge lies at dx = tan 22.5°, about 0.414. The cases sit on either side of
  // it: 0.99 * lean is about 0.379, still forward alone, and 1.1 * lean is about 0.421, which adds
  // the right key.
  const double lean = std::sin(std::numbers::pi / 8.0);  // the sectors' edge, 22.5 degrees off an axis
  const Case cases[] = {
      {"at rest", 0, 0, 0},
      {"inside the dead zone", 0.17, 0, 0},
      {"inside it diagonally, though each axis alone is past 0.12", 0.125, -0.125, 0},
      {"just past it", 0, -0.19, W},
      {"forward", 0, -1, W},
      {"back", 0, 1, S},
      {"left", -1, 0, A},
      {"right", 1, 0, D},
      {"forward-right holds two", 0.7, -0.7, W | D},
      {"back-left holds two", -0.7, 0.7, S | A},
      {"just inside forward's sector", lean * 0.99, -1, W},
      {"just past its edge", lean * 1.1, -1, W | D},
      {"no number at all", NAN, 0, 0},
  };
  // The dead zone of 0.18 applies to the length of the push, not to each axis: (0.125, -0.125) is
  // about 0.177 long and holds nothing.
  for (const Case& c : cases) EXPECT_EQ(StickKeysOf(c.dx, c.dy, 0.18), c.keys) << c.name;
}

TEST(Pad, TheLeftStickOrTheDPadHoldsTheWalkingKeys) {
  struct Case {
    const char* name;
    PadReading reading;
    uint32_t keys;
  };
  PadReading up;
  up.up = true;
  PadReading downRight;
  downRight.down = true;
  downRight.right = true;
  // The stick and the D-pad add up, neither overrides the other: left from one and up from the
  // other hold both A and W.
  PadReading both = Left(-1, 0);
  both.up = true;
  const Case cases[] = {
      {"at rest", PadReading{}, 0},
      {"the stick in its dead zone", Left(0.1f, 0.1f), 0},
      {"the stick forward", Left(0, -1), W},
      {"the stick forward-left", Left(-0.6f, -0.6f), W | A},
      {"the D-pad up", up, W},
      {"the D-pad down and right", downRight, S | D},
      {"the stick left and the D-pad up", both, W | A},
  };
  for (const Case& c : cases) {
    Pad pad;
    pad.Read(c.reading, 0);
    EXPECT_EQ(HeldKeys(pad), c.keys) << c.name;
    EXPECT_FALSE(pad.Holds(Keys::Escape)) << c.name;
  }
}

// One second of readings 16 ms apart (the ticks); the pointer's whole move across and down.
struct Moved {
  int32_t x = 0;
  int32_t y = 0;
};
// With the default step this makes 64 readings; the first only starts the time, so 63 steps of 16
// ms give the 1008 ms. A step that does not divide 1008 would cover less.
Moved OneSecond(Pad& pad, const PadReading& reading, uint64_t stepMs = 16) {
  Moved m;
  for (uint64_t t = 0; t <= 1008; t += stepMs) {
    pad.Read(reading, t);
    // Taking the motion also clears it. Otherwise the sum would count earlier pixels again at each
    // tick.
    m.x += pad.TakeMotionX();
    m.y += pad.TakeMotionY();
  }
  return m;
}

TEST(Pad, TheRightStickTurnsAtARateRisingWithTheSquareOfItsPushPastTheDeadZone) {
  struct Case {
    const char* name;
    PadReading reading;
    double x, y;  // pixels in a second (1008 ms of readings)
  };
  const double second = 1.008;
  // This comes to 0.5, and its square to 0.25: about 63 pixels over the run, where a rate rising
  // in a straight line would give 126.
  const double half = (0.59 - 0.18) / 0.82;  // halfway between the dead zone and the edge
  const Case cases[] = {
      {"at rest", Right(0, 0), 0, 0},
      {"in the dead zone", Right(0.17f, -0.1f), 0, 0},
      {"full right turns 250 a second", Right(1, 0), 250 * second, 0},
      {"full left", Right(-1, 0), -250 * second, 0},
      {"full up tilts half as fast", Right(0, -1), 0, -125 * second},
      {"past full, as some pads report, is full", Right(1.2f, 0), 250 * second, 0},
      {"halfway past the dead zone, a quarter of the rate", Right(0.59f, 0), 250 * second * half * half, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pad pad;
    const Moved m = OneSecond(pad, c.reading);
    // The whole pixels of the exact move: the fraction is carried, never lost nor made up.
    EXPECT_NEAR(m.x, c.x, 1.0);
    EXPECT_NEAR(m.y, c.y, 1.0);
  }
}

// A slow aim moves less than a pixel a tick: carried, it still moves, and evenly.
TEST(Pad, FractionsAreCarriedSoASlowAimMovesSmoothly) {
  Pad pad;
  const PadReading slow = Right(0.3f, 0);  // about 5.4 pixels a second: a third of one a tick
  std::vector<uint64_t> movedAt;
  for (uint64_t t = 0; t <= 1000; t += 16) {
    pad.Read(slow, t);
    const int32_t x = pad.TakeMotionX();
    EXPECT_GE(x, 0);
    EXPECT_LE(x, 1) << "never a jump";
    if (x > 0) movedAt.push_back(t);
  }
  ASSERT_GE(movedAt.size(), 4u);
  EXPECT_LE(movedAt.size(), 6u);
  // At 0.3 the push is 0.12 / 0.82 past the dead zone; squared and times 250 that is about 5.35
  // pixels a second, one every 187 ms. Readings come every 16 ms, so a gap is 11 or 12 ticks, 176
  // or 192 ms, and both fit the tolerance.
  for (size_t i = 1; i < movedAt.size(); ++i) EXPECT_NEAR(static_cast<double>(movedAt[i] - movedAt[i - 1]), 187.0, 17.0);
}

TEST(Pad, ReleasedItHoldsNothingAndMovesNothing) {
  struct Case {
    const char* name;
    uint64_t gapMs;  // between the release and the next reading
  };
  for (const Case& c : {Case{"read again at once", 0}, Case{"read again much later", 5000}}) {
    SCOPED_TRACE(c.name);
    Pad pad;
    PadReading full = Left(0, -1);
    full.rightX = 1;
    pad.Read(full, 0);
    pad.Read(full, 8);  // 2 pixels moved, and a fraction carried
    // Release also drops motion that was gathered but not yet taken.
    pad.Release();
    EXPECT_EQ(HeldKeys(pad), 0u);
    EXPECT_EQ(pad.TakeMotionX(), 0);
    // The first reading after starts the time afresh: no turn for the time the pad was away.
    pad.Read(full, 8 + c.gapMs);
    // After the 5000 ms gap, a time kept from before the release would give a turn of 25 pixels
    // here, even with the limit on long gaps.
    EXPECT_EQ(pad.TakeMotionX(), 0);
    EXPECT_EQ(HeldKeys(pad), W);
  }
}

// A machine that stalls for seconds must not turn the view round on the next reading.
TEST(Pad, ALongGapBetweenReadingsMovesNoMoreThanATenthOfASecond) {
  Pad pad;
  pad.Read(Right(1, 0), 0);
  pad.Read(Right(1, 0), 3000);
  // The 3000 ms count as 100: 250 * 0.1 = 25 pixels, not 750.
  EXPECT_EQ(pad.TakeMotionX(), 25);
}

TEST(Pad, BackHeldHalfASecondEndsOncePerPress) {
  struct Case {
    const char* name;
    // The time runs from the first reading with Back down and starts again after a release: 300 ms
    // and 300 ms do not add up to a long press.
    std::vector<std::pair<uint64_t, bool>> readings;  // when, and whether Back is down
    bool ends;
  };
  const Case cases[] = {
      {"held 500 ms", {{0, true}, {250, true}, {500, true}}, true},
      {"held 484 ms", {{0, true}, {484, true}}, false},
      {"two short presses", {{0, true}, {300, false}, {400, true}, {700, true}}, false},
      {"pressed a while after the first reading", {{0, false}, {1000, true}, {1499, true}, {1500, true}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pad pad;
    PadReading r;
    for (const auto& [when, down] : c.readings) {
      r.back = down;
      pad.Read(r, when);
    }
    EXPECT_EQ(pad.TakeEnd(), c.ends);
    EXPECT_FALSE(pad.TakeEnd()) << "reading clears it";
    // The other cases stop here, since a reading at 5000 could itself complete a press that is
    // still down.
    if (!c.ends) continue;
    pad.Read(r, 5000);  // still held: no second end for the same press
    EXPECT_FALSE(pad.TakeEnd());
  }
}

TEST(Pad, UsedWhileAStickIsPushedOrAButtonPressed) {
  Pad pad;
  pad.Read(Left(0.1f, 0), 0);
  EXPECT_FALSE(pad.Used());
  pad.Read(Right(0.5f, 0), 16);
  EXPECT_TRUE(pad.Used());
  PadReading back;
  back.back = true;
  pad.Read(back, 32);
  // Back counts as use at once, long before it has been held long enough to end anything.
  EXPECT_TRUE(pad.Used());
  pad.Read(PadReading{}, 48);
  EXPECT_FALSE(pad.Used());
}

TEST(Pad, SeveralPadsReadAsOne) {
  PadReading a = Left(0.5f, -0.2f);
  a.back = true;
  PadReading b = Left(-0.9f, 0.1f);
  b.rightY = 0.4f;
  b.up = true;
  const PadReading m = Merge(a, b);
  // Each axis is merged by itself and the larger push wins with its sign, so leftX comes from b
  // and leftY from a. Buttons are held if either pad holds them.
  EXPECT_EQ(m.leftX, -0.9f);
  EXPECT_EQ(m.leftY, -0.2f);
  EXPECT_EQ(m.rightY, 0.4f);
  EXPECT_TRUE(m.back);
  EXPECT_TRUE(m.up);
  EXPECT_FALSE(m.down);
}

// Pads as GamePads sees them: each added one opened under an id, its reading set by the test.
class FakeDevices : public PadDevices {
 public:
  // Ids start at 100 so that an id can't pass for a device index. A negative index stands for a
  // pad that fails to open.
  int32_t Open(int32_t deviceIndex) override { return deviceIndex < 0 ? -1 : 100 + deviceIndex; }
  void Close(int32_t id) override { closed.push_back(id); }
  void Update() override { ++updates; }
  PadReading Read(int32_t id) override {
    ++reads;
    return readings[static_cast<size_t>(id - 100)];
  }

  PadReading readings[4];
  std::vector<int32_t> closed;
  int updates = 0;
  int reads = 0;
};

TEST(GamePads, PadsPluggedInAreReadAsOneAndOnlyWhileThereIsOne) {
  FakeDevices devices;
  GamePads pads(devices);
  PadReading r;
  EXPECT_FALSE(pads.Read(r)) << "none plugged in";
  EXPECT_EQ(devices.updates, 1) << "looked for pads plugged in all the same";
  EXPECT_EQ(devices.reads, 0);

  devices.readings[0] = Left(0.0f, -1.0f);
  devices.readings[1] = Right(0.5f, 0.0f);
  pads.Added(0);
  pads.Added(1);
  pads.Added(1);  // reported twice: read once
  pads.Added(-1);  // one that would not open
  ASSERT_TRUE(pads.Read(r));
  // Two reads for four calls to Added: neither the repeated pad nor the one that failed to open is
  // read.
  EXPECT_EQ(devices.reads, 2);
  EXPECT_EQ(r.leftY, -1.0f);
  EXPECT_EQ(r.rightX, 0.5f);

  // Removed takes the id that Open gave, whereas Added takes a device index.
  EXPECT_FALSE(pads.Removed(107)) << "not one of ours";
  EXPECT_TRUE(pads.Removed(100));
  EXPECT_EQ(devices.closed, std::vector<int32_t>{100});
  ASSERT_TRUE(pads.Read(r));
  EXPECT_EQ(r.leftY, 0.0f) << "the pad pulled out walks no further";
  pads.Close();
  EXPECT_EQ(devices.closed, (std::vector<int32_t>{100, 101}));
  EXPECT_FALSE(pads.Read(r));
}

// The rules that join the keys and the pad, once for every backend.
TEST(GameInput, TheKeysOrThePadWalkEscapeOrBackEndsAndThePadOnlyWithTheFocus) {
  GameInput input;
  input.FocusChanged(true);
  PadReading back;
  back.back = true;
  const PadReading forward = Left(0.0f, -1.0f);

  input.PadsRead(&forward, 0);
  EXPECT_TRUE(input.Held(Keys::W)) << "the pad";
  input.keys.Down(KeyPlace::Numbered(7), Keys::D, false, true);
  EXPECT_TRUE(input.Held(Keys::D)) << "the keys";

  input.PadsRead(&back, 100);
  // Back has now been down for 600 ms, past the half second that ends.
  input.PadsRead(&back, 700);
  EXPECT_TRUE(input.TakeHit(Keys::Escape)) << "Back held ends as Escape does";
  EXPECT_FALSE(input.TakeHit(Keys::Escape));
  // W was held by the pad earlier, yet a key held that way is not reported as a hit.
  EXPECT_FALSE(input.TakeHit(Keys::W)) << "only Escape";

  input.PadsRead(&forward, 800);
  input.FocusChanged(false);
  EXPECT_FALSE(input.Held(Keys::W)) << "the focus gone, the pad holds nothing";
  // Losing the focus lets go of the keyboard's D too, though no key release was reported.
  EXPECT_FALSE(input.Held(Keys::D));
  input.PadsRead(&forward, 900);
  EXPECT_FALSE(input.Held(Keys::W)) << "nor at its next reading";
  input.FocusChanged(true);
  input.PadsRead(&forward, 1000);
  EXPECT_TRUE(input.Held(Keys::W));
  input.PadRemoved();
  EXPECT_FALSE(input.Held(Keys::W)) << "pulled out, let go at once";
  input.PadsRead(&forward, 1100);
  // A null reading means that no pad is there, and it releases what the last one held.
  input.PadsRead(nullptr, 1200);
  EXPECT_FALSE(input.Held(Keys::W)) << "no pad read";
}

TEST(GameInput, TheRightStickNudgesThePointer) {
  GameInput input;
  input.FocusChanged(true);
  const PadReading right = Right(1.0f, 0.0f);
  input.PadsRead(&right, 0);
  // The first reading only started the time; these 100 ms are also the longest gap that counts in
  // full.
  input.PadsRead(&right, 100);
  EXPECT_EQ(input.pointer.X(), 25) << "a tenth of a second at 250 a second";
  EXPECT_EQ(input.pointer.Y(), 0);
}

}  // namespace
