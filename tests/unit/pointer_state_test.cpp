#include <gtest/gtest.h>

#include <vector>

#include "platform/input/pointer_settle.h"
#include "platform/input/pointer_state.h"

namespace {

struct MotionCase {
  const char* name;
  int32_t scale;
  std::vector<int32_t> motions;    // window pixels, one report each
  std::vector<int32_t> positions;  // display pixels after each
};

TEST(WholeDisplayPixels, MotionBecomesWholeDisplayPixelsWithTheRestCarried) {
  const MotionCase cases[] = {
      {"scale 1 passes motion through", 1, {3, -5, 2}, {3, -2, 0}},
      {"scale 2, single window pixels", 2, {1, 1, 1, -1, -1, -1}, {0, 1, 1, 1, 0, 0}},
      {"scale 2, a negative move rounds down", 2, {-7, 7}, {-4, 0}},
      {"scale 3, one pixel left is a whole display pixel left", 3, {-1, 1}, {-1, 0}},
      {"scale 3, mixed", 3, {7, -2, -5}, {2, 1, 0}},
      {"scale 3, many small moves", 3, {2, 2, 2, -4, -2}, {0, 1, 2, 0, 0}},
  };
  for (const MotionCase& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t rest = 0;
    int32_t position = 0;
    int32_t total = 0;
    for (size_t i = 0; i < c.motions.size(); ++i) {
      position += WholeDisplayPixels(rest, c.motions[i], c.scale);
      total += c.motions[i];
      EXPECT_EQ(position, c.positions[i]) << "after report " << i;
      EXPECT_EQ(position * c.scale + rest, total) << "nothing lost after report " << i;
      EXPECT_GE(rest, 0);
      EXPECT_LT(rest, c.scale);
    }
  }
}

TEST(WholeDisplayPixels, AMoveBackUndoesAMoveForthExactly) {
  for (int32_t scale = 1; scale <= 3; ++scale) {
    for (int32_t start = 0; start < scale; ++start) {
      for (int32_t motion = -7; motion <= 7; ++motion) {
        int32_t rest = start;
        const int32_t forth = WholeDisplayPixels(rest, motion, scale);
        const int32_t back = WholeDisplayPixels(rest, -motion, scale);
        EXPECT_EQ(forth + back, 0) << "scale " << scale << ", rest " << start << ", motion " << motion;
        EXPECT_EQ(rest, start) << "scale " << scale << ", rest " << start << ", motion " << motion;
      }
    }
  }
}

TEST(PointerState, TheSystemsPointerIsTheReportedPosition) {
  PointerState pointer;
  pointer.Moved(10, 20, 5, 5, 2);
  EXPECT_EQ(pointer.X(), 10);
  EXPECT_EQ(pointer.Y(), 20);
}

TEST(PointerState, OurOwnAddsUpMotionOnlyWhileFollowing) {
  PointerState pointer;
  pointer.KeepOwn(true);
  pointer.Moved(300, 200, 8, 8, 2);  // no focus yet
  EXPECT_EQ(pointer.X(), 0);
  pointer.Follow(true);
  pointer.Moved(300, 200, 3, -3, 2);  // the reported position is not ours
  EXPECT_EQ(pointer.X(), 1);
  EXPECT_EQ(pointer.Y(), -2);
  pointer.Follow(false);
  pointer.Moved(300, 200, 40, 40, 2);
  EXPECT_EQ(pointer.X(), 1);
  EXPECT_EQ(pointer.Y(), -2);
}

TEST(PointerState, AWarpIsTheNextPositionAndMotionAfterItAddsToIt) {
  PointerState pointer;
  pointer.KeepOwn(true);
  pointer.Follow(true);
  pointer.Moved(0, 0, 3, 3, 2);  // one display pixel and half of the next
  pointer.Warp(160, 120);
  pointer.Moved(0, 0, 4, 2, 2);  // reported before the warp: the warp supersedes it
  EXPECT_EQ(pointer.X(), 3);
  pointer.TakeWarp();
  EXPECT_EQ(pointer.X(), 160);
  EXPECT_EQ(pointer.Y(), 120);
  pointer.Moved(0, 0, 1, 1, 2);  // with the half pixel from before the warp: a whole one
  EXPECT_EQ(pointer.X(), 161);
  EXPECT_EQ(pointer.Y(), 121);
  pointer.TakeWarp();  // taken once
  EXPECT_EQ(pointer.X(), 161);
}

// Away from the focus the pointer is the person's, the system's and our own alike.
TEST(PointerState, AfterAFocusLossReportsMoveNothingUntilTheFocusIsBack) {
  for (const bool own : {false, true}) {
    SCOPED_TRACE(own ? "our own" : "the system's");
    PointerState pointer;
    pointer.KeepOwn(own);
    pointer.Follow(true);
    pointer.Moved(10, 20, 10, 20, 1);
    pointer.Follow(false);
    pointer.Away(true);
    pointer.Moved(50, 70, 40, 50, 1);
    EXPECT_EQ(pointer.X(), 10);
    EXPECT_EQ(pointer.Y(), 20);
    pointer.Follow(true);
    pointer.Away(false);
    pointer.Moved(11, 22, 1, 2, 1);
    EXPECT_EQ(pointer.X(), 11);
    EXPECT_EQ(pointer.Y(), 22);
  }
}

TEST(PointerState, TheNextPositionIsAWarpsPlaceUntilItIsTaken) {
  PointerState pointer;
  pointer.Moved(10, 20, 0, 0, 1);
  EXPECT_EQ(pointer.NextX(), 10);
  pointer.Warp(160, 120);
  EXPECT_EQ(pointer.NextX(), 160);
  EXPECT_EQ(pointer.NextY(), 120);
  EXPECT_EQ(pointer.X(), 10);
  pointer.TakeWarp();
  pointer.Moved(3, 4, 0, 0, 1);
  EXPECT_EQ(pointer.NextX(), 3);
  EXPECT_EQ(pointer.NextY(), 4);
}

// A pad's move lasts over the window system's reports until the program puts the pointer somewhere:
// where warps are honoured the system's report of the last warp may come after the pad's move.
TEST(PointerState, APadsNudgeLastsUntilTheProgramPutsThePointerSomewhere) {
  for (const bool own : {false, true}) {
    SCOPED_TRACE(own ? "our own pointer" : "the system's pointer");
    PointerState pointer;
    pointer.KeepOwn(own);
    pointer.Follow(true);
    pointer.Warp(160, 120);
    pointer.TakeWarp();
    pointer.Nudge(4, -2);
    pointer.Nudge(1, 0);
    pointer.Moved(160, 120, 0, 0, 1);  // the warp's own report, late
    EXPECT_EQ(pointer.X(), 165);
    EXPECT_EQ(pointer.Y(), 118);
    EXPECT_EQ(pointer.NextX(), 165);
    pointer.Warp(160, 120);
    EXPECT_EQ(pointer.NextX(), 160);
    pointer.TakeWarp();
    EXPECT_EQ(pointer.X(), 160);
    EXPECT_EQ(pointer.Y(), 120);
    pointer.Nudge(-3, 0);
    pointer.EndNudge();  // a warp that went past the pointer state (SDL's own)
    EXPECT_EQ(pointer.X(), 160);
  }
}

// One step of what the backend tells the settle rule: a change with its move known (Owe) or not
// (OweUnknown), a motion report, the end of a batch; at a time in milliseconds.
struct SettleStep {
  enum { Owe, OweUnknown, Move, BatchEnd } what;
  int32_t dx = 0;
  int32_t dy = 0;
  uint64_t atMs = 0;
};
SettleStep Owe(int32_t dx, int32_t dy, uint64_t atMs = 0) { return {SettleStep::Owe, dx, dy, atMs}; }
SettleStep Unknown(uint64_t atMs = 0) { return {SettleStep::OweUnknown, 0, 0, atMs}; }
SettleStep Move(int32_t dx, int32_t dy, uint64_t atMs = 10) { return {SettleStep::Move, dx, dy, atMs}; }
const SettleStep kBatchEnd{SettleStep::BatchEnd};

// The person's motion that comes through, added up: the system's own turns nothing, whatever its
// form; the person's, right after it, turns the view.
TEST(PointerSettle, TheSystemsOwnMoveTurnsNothingAndThePersonsDoes) {
  struct Case {
    const char* name;
    std::vector<SettleStep> steps;
    int32_t dx, dy;
  };
  const Case cases[] = {
      {"nothing owed: all of it is the person's", {Move(5, -3), Move(1, 0)}, 6, -3},
      {"the move owed, in one report", {Owe(-171, 86), Move(-171, 86)}, 0, 0},
      {"the move owed, one report per axis", {Owe(-171, 86), Move(-171, 0), Move(0, 86)}, 0, 0},
      {"and the person's right after it", {Owe(-171, 86), Move(-171, 0), Move(0, 86), Move(30, 0)}, 30, 0},
      {"the person's before it too", {Owe(-171, 86), Move(30, 0), Move(-171, 86)}, 30, 0},
      {"two changes reported as one move, both axes at once", {Owe(-171, 0), Owe(0, -77), Move(-171, -77)}, 0, 0},
      {"two changes on one axis reported as one move", {Owe(-171, 0), Owe(-20, 0), Move(-191, 0)}, 0, 0},
      {"each change's move rounded on its own: a pixel off each", {Owe(-171, 0), Owe(-20, 0), Move(-189, 0)}, 0, 0},
      {"a move owed is paid once: the same again is the person's", {Owe(-171, 0), Move(-171, 0), Move(-171, 0)}, -171, 0},
      {"a report with more than the move owed is the person's, all of it", {Owe(-171, 0), Move(-171, 5)}, -171, 5},
      {"a move owed that comes too late is the person's", {Owe(-171, 0), Move(-171, 0, 2100)}, -171, 0},
      {"not known: the reports of the first batch with motion are the system's",
       {Unknown(), kBatchEnd, Move(40, 12), Move(3, 1), kBatchEnd, Move(30, 0), kBatchEnd}, 30, 0},
      {"not known, and none comes in time: the person's later motion turns", {Unknown(), Move(30, 0, 300)}, 30, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PointerSettle settle;
    int32_t dx = 0;
    int32_t dy = 0;
    for (const SettleStep& step : c.steps) {
      switch (step.what) {
        case SettleStep::Owe: settle.Owe(step.dx, step.dy, step.atMs); break;
        case SettleStep::OweUnknown: settle.OweUnknown(step.atMs); break;
        case SettleStep::BatchEnd: settle.BatchEnd(); break;
        case SettleStep::Move: {
          const Motion m = settle.Take(step.dx, step.dy, step.atMs);
          dx += m.dx;
          dy += m.dy;
          break;
        }
      }
    }
    EXPECT_EQ(dx, c.dx);
    EXPECT_EQ(dy, c.dy);
  }
}

}  // namespace
