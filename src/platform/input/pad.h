// pad.h -- a game pad as the game's input: the left stick or the D-pad holds the walking keys,
// the right stick moves the pointer at a rate, Back held ends. No window system in it: the
// desktop reads SDL's game controllers into it, the page the browser's gamepads.
#pragma once

#include <cstdint>

// The pad's numbers, tuned here alone.
struct PadTuning {
  double deadZone = 0.18;       // of a stick's travel, measured from the middle in any direction
  double turnPerSecond = 250.0; // pointer pixels a second across at full deflection: degrees of turn
  double tiltPerSecond = 125.0; // and up or down: pixels of horizon
  uint64_t backHoldMs = 500;    // Back held this long ends the program, as Escape does
  uint64_t longestStepMs = 100; // a longer gap between readings (a stalled machine) moves no further
};

// One reading of a pad, or of all pads at once (Merge). Axes from -1 to 1, y down.
struct PadReading {
  float leftX = 0.0f;
  float leftY = 0.0f;
  float rightX = 0.0f;
  float rightY = 0.0f;
  bool up = false;
  bool down = false;
  bool left = false;
  bool right = false;
  bool back = false;
};

// Several pads as one: each axis the one pushed furthest, each button pressed on any.
PadReading Merge(const PadReading& a, const PadReading& b);

// A pad of the browsers' "standard" mapping: where its sticks' axes and its buttons are.
namespace StandardPad {
inline constexpr const char* kMapping = "standard";
inline constexpr int32_t A = 0;  // on the page, it answers the question
inline constexpr int32_t LeftX = 0;
inline constexpr int32_t LeftY = 1;
inline constexpr int32_t RightX = 2;
inline constexpr int32_t RightY = 3;
inline constexpr int32_t Back = 8;  // Back, View or Select
inline constexpr int32_t Up = 12;
inline constexpr int32_t Down = 13;
inline constexpr int32_t Left = 14;
inline constexpr int32_t Right = 15;
}  // namespace StandardPad

// Such a pad's axes and whether each button is pressed; what it lacks reads as at rest, an axis
// that is no number too.
PadReading StandardPadReading(const double* axes, int32_t axisCount, const int32_t* pressed, int32_t buttonCount);

class Pad {
 public:
  explicit Pad(const PadTuning& tuning = PadTuning{}) : tuning_(tuning) {}

  // The pad as read at `nowMs`: the right stick moves the pointer for the time since the last
  // reading, at the rate of this one.
  void Read(const PadReading& reading, uint64_t nowMs);
  // No pad any more, or none of the program's (the focus went): nothing held, nothing moves,
  // and the next reading starts afresh.
  void Release();

  // Whether the pad holds the game's `key` (W, A, S, D).
  bool Holds(int32_t key) const;
  // Whole pointer pixels moved since the last take; fractions carry to the next reading.
  int32_t TakeMotionX();
  int32_t TakeMotionY();
  // Back has been held long enough, once for each time it is pressed; reading clears it.
  bool TakeEnd();
  // Whether the reading showed a stick pushed past its dead zone or a button pressed.
  bool Used() const { return used_; }

 private:
  PadTuning tuning_;
  uint32_t keys_ = 0;
  bool read_ = false;  // a reading before this one, to take the time from
  uint64_t lastMs_ = 0;
  double carryX_ = 0.0;
  double carryY_ = 0.0;
  int32_t motionX_ = 0;
  int32_t motionY_ = 0;
  bool backDown_ = false;
  uint64_t backSinceMs_ = 0;
  bool endTaken_ = false;  // this press of Back has ended already
  bool end_ = false;
  bool used_ = false;
};
