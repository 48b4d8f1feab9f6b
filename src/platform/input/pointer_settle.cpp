// pointer_settle.cpp -- the system's own motion after a change, kept from the view.
#include "platform/input/pointer_settle.h"

#include <cstdlib>

namespace {

// The entries of `owed` (a mask of `count` bits) whose `part` adds up to `motion`, to a pixel an
// entry (each change's move is rounded on its own); 0 where none does. The fewest entries win.
template <typename Part>
uint32_t Paying(int32_t motion, std::size_t count, Part part) {
  if (motion == 0) return 0;
  uint32_t best = 0;
  int bestSize = 0;
  for (uint32_t mask = 1; mask < (1u << count); ++mask) {
    int32_t sum = 0;
    int size = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if ((mask & (1u << i)) == 0) continue;
      const int32_t p = part(i);
      if (p == 0) {
        size = -1;  // an entry with nothing left on this axis pays nothing
        break;
      }
      sum += p;
      ++size;
    }
    if (size > 0 && std::abs(motion - sum) <= size && (best == 0 || size < bestSize)) {
      best = mask;
      bestSize = size;
    }
  }
  return best;
}

}  // namespace

void PointerSettle::Owe(int32_t dx, int32_t dy, uint64_t nowMs) {
  if (dx == 0 && dy == 0) return;
  if (count_ == kMostOwed) {  // the oldest is the likeliest paid already
    for (std::size_t i = 1; i < count_; ++i) owed_[i - 1] = owed_[i];
    --count_;
  }
  owed_[count_++] = {dx, dy, nowMs + kKnownMs};
}

void PointerSettle::OweUnknown(uint64_t nowMs) {
  unknown_ = true;
  unknownMet_ = false;
  unknownUntilMs_ = nowMs + kUnknownMs;
}

Motion PointerSettle::Take(int32_t dx, int32_t dy, uint64_t nowMs) {
  if (unknown_ && nowMs < unknownUntilMs_) {
    unknownMet_ = true;
    return {};
  }
  unknown_ = false;
  // What is paid or past its time is owed no more.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < count_; ++i) {
    if (owed_[i].untilMs > nowMs && (owed_[i].dx != 0 || owed_[i].dy != 0)) owed_[kept++] = owed_[i];
  }
  count_ = kept;
  const uint32_t xs = Paying(dx, count_, [&](std::size_t i) { return owed_[i].dx; });
  const uint32_t ys = Paying(dy, count_, [&](std::size_t i) { return owed_[i].dy; });
  // The whole report is the system's, or none of it: a move of the person's along with it counts.
  if ((xs == 0 && dx != 0) || (ys == 0 && dy != 0)) return {dx, dy};
  for (std::size_t i = 0; i < count_; ++i) {
    if ((xs & (1u << i)) != 0) owed_[i].dx = 0;
    if ((ys & (1u << i)) != 0) owed_[i].dy = 0;
  }
  return {};
}

void PointerSettle::BatchEnd() {
  if (unknownMet_) unknown_ = false;
  unknownMet_ = false;
}
