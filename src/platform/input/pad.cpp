// pad.cpp -- a game pad as the game's walking keys, pointer motion and end.
#include "platform/input/pad.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/input/stick.h"

namespace {

// On a tie `a` wins: -0.5 against 0.5 stays -0.5, so two pads pushed apart equally don't cancel
// out.
float Further(float a, float b) { return std::fabs(b) > std::fabs(a) ? b : a; }

// A stick's push from the edge of the dead zone, 0 to 1, squared: slow aims get fine control and
// a full push the full rate. Returns the rate's share along each axis.
void Rate(double x, double y, double deadZone, double& outX, double& outY) {
  outX = 0.0;
  outY = 0.0;
  const double push = std::hypot(x, y);
  // Written as a negation so that a NaN push also leaves both rates at 0; it keeps a zero push out
  // of the divisions below too.
  if (!(push > deadZone)) return;
  // With a dead zone of 0.18, a push of 0.59 is 0.41 / 0.82 = 0.5 past it, a rate of 0.25. The cap
  // matters on diagonals, where the push can exceed 1.
  const double past = std::min(1.0, (push - deadZone) / (1.0 - deadZone));
  const double rate = past * past;
  outX = rate * x / push;
  outY = rate * y / push;
}

// Whole pixels of `carry`, rounded down; what is left (0 to 1) stays for the next reading.
int32_t TakeWhole(double& carry) {
  // Floor, not a cast, which rounds towards zero: -0.3 gives -1 and leaves 0.7, so the carry never
  // goes negative.
  const double whole = std::floor(carry);
  carry -= whole;
  return static_cast<int32_t>(whole);
}

}  // namespace

PadReading Merge(const PadReading& a, const PadReading& b) {
  PadReading m;
  m.leftX = Further(a.leftX, b.leftX);
  m.leftY = Further(a.leftY, b.leftY);
  m.rightX = Further(a.rightX, b.rightX);
  m.rightY = Further(a.rightY, b.rightY);
  m.up = a.up || b.up;
  m.down = a.down || b.down;
  m.left = a.left || b.left;
  m.right = a.right || b.right;
  m.back = a.back || b.back;
  return m;
}

PadReading StandardPadReading(const double* axes, int32_t axisCount, const int32_t* pressed, int32_t buttonCount) {
  const auto axis = [&](int32_t i) {
    const double value = i < axisCount ? axes[i] : 0.0;
    // The finite test is needed because clamp passes NaN through; an infinite axis reads as 0, not
    // as a full push.
    return static_cast<float>(std::isfinite(value) ? std::clamp(value, -1.0, 1.0) : 0.0);
  };
  const auto button = [&](int32_t i) { return i < buttonCount && pressed[i] != 0; };
  PadReading r;
  r.leftX = axis(StandardPad::LeftX);
  r.leftY = axis(StandardPad::LeftY);
  r.rightX = axis(StandardPad::RightX);
  r.rightY = axis(StandardPad::RightY);
  r.back = button(StandardPad::Back);
  r.up = button(StandardPad::Up);
  r.down = button(StandardPad::Down);
  r.left = button(StandardPad::Left);
  r.right = button(StandardPad::Right);
  return r;
}

void Pad::Read(const PadReading& r, uint64_t nowMs) {
  keys_ = StickKeysOf(r.leftX, r.leftY, tuning_.deadZone) | (r.up ? StickKeys::W : 0) |
          (r.left ? StickKeys::A : 0) | (r.down ? StickKeys::S : 0) | (r.right ? StickKeys::D : 0);

  double rateX = 0.0;
  double rateY = 0.0;
  Rate(r.rightX, r.rightY, tuning_.deadZone, rateX, rateY);
  // The first reading after construction or Release only sets the time. A clock that stands still
  // or runs back adds nothing, and the unsigned difference below can't wrap.
  if (read_ && nowMs > lastMs_) {
    // At the default 250 pixels a second, a full push over 10 ms adds 2.5: 2 pixels move and 0.5
    // is carried.
    const double seconds = static_cast<double>(std::min(nowMs - lastMs_, tuning_.longestStepMs)) / 1000.0;
    carryX_ += rateX * tuning_.turnPerSecond * seconds;
    carryY_ += rateY * tuning_.tiltPerSecond * seconds;
    motionX_ += TakeWhole(carryX_);
    motionY_ += TakeWhole(carryY_);
  }
  read_ = true;
  lastMs_ = nowMs;

  // Only the change from up to down starts the count; later readings of the same press keep its
  // start.
  if (r.back && !backDown_) backSinceMs_ = nowMs;
  backDown_ = r.back;
  if (!r.back) endTaken_ = false;
  if (r.back && !endTaken_ && nowMs - backSinceMs_ >= tuning_.backHoldMs) {
    end_ = true;
    // Stays set until Back is let go, so a press still held after TakeEnd doesn't end again.
    endTaken_ = true;
  }
  used_ = keys_ != 0 || rateX != 0.0 || rateY != 0.0 || r.back;
}

// `end_` is kept, so an end already reached can still be taken. Back held across a release counts
// its time anew.
void Pad::Release() {
  keys_ = 0;
  read_ = false;
  carryX_ = 0.0;
  carryY_ = 0.0;
  motionX_ = 0;
  motionY_ = 0;
  backDown_ = false;
  endTaken_ = false;
  used_ = false;
}

bool Pad::Holds(int32_t key) const { return StickKeysHold(keys_, key); }

// The fraction in `carryX_` is untouched, so taking often loses no motion.
int32_t Pad::TakeMotionX() { return std::exchange(motionX_, 0); }
int32_t Pad::TakeMotionY() { return std::exchange(motionY_, 0); }

bool Pad::TakeEnd() { return std::exchange(end_, false); }
