// pointer_settle.h -- the window system's own pointer motion after a change of the window, full
// screen or the pointer lock, told apart from the person's.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Motion, in whatever units the backend reports it.
struct Motion {
  int32_t dx = 0;
  int32_t dy = 0;
};

// A change moves what the system measures the pointer against (the window's corner, the page's
// centre), and the system reports that move as motion of its own, some time later: in one report
// or one per axis, alone or added to another change's. That motion turns nothing; the person's,
// before, between and after it, turns the view as ever. A blanket wait after each change would
// drop the person's too.
class PointerSettle {
 public:
  static constexpr uint64_t kKnownMs = 2000;  // how long after a change a known move may come
  static constexpr uint64_t kUnknownMs = 250; // and one not known: it comes a frame or two after
  static constexpr std::size_t kMostOwed = 4;  // changes in a row that the system has still to report

  // The change's move is known: (dx, dy), as the system will report it.
  void Owe(int32_t dx, int32_t dy, uint64_t nowMs);
  // The change's move is not known (a compositor tells a window where a held pointer lies in it
  // once it has its new size): every motion report in the first batch that has any, within
  // kUnknownMs, is the system's.
  void OweUnknown(uint64_t nowMs);
  // The person's part of one motion report at `nowMs`.
  Motion Take(int32_t dx, int32_t dy, uint64_t nowMs);
  // The reports read together are all in: a move not known that they held is paid.
  void BatchEnd();

 private:
  struct Owed {
    int32_t dx = 0;
    int32_t dy = 0;
    uint64_t untilMs = 0;
  };
  std::array<Owed, kMostOwed> owed_{};
  std::size_t count_ = 0;
  bool unknown_ = false;
  bool unknownMet_ = false;
  uint64_t unknownUntilMs_ = 0;
};
