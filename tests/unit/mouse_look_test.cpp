#include <gtest/gtest.h>

#include <vector>

#include "platform/headless/headless.h"
#include "player/player.h"

namespace {

TEST(MouseDelta, ReturnsTheMoveAndTakesASecondReadAsTheBaseline) {
  HeadlessPlatform input;
  input.PointerAt(0, 200, 50);
  MouseState mouse;  // starts at (0, 0), not at the pointer
  EXPECT_EQ(MouseDeltaX(mouse, input), 200);
  EXPECT_EQ(MouseDeltaY(mouse, input), 50);
  EXPECT_EQ(mouse.lastMouseX, 200);
  EXPECT_EQ(mouse.lastMouseY, 50);
  EXPECT_EQ(MouseDeltaX(mouse, input), 0);

  input.PointerAfterReads(0, 150, 90);
  EXPECT_EQ(MouseDeltaX(mouse, input), -50);
  EXPECT_EQ(MouseDeltaY(mouse, input), 40);

  // Reported between the two reads: neither this delta nor the next one sees it.
  input.PointerAfterReads(1, 190, 90);
  EXPECT_EQ(MouseDeltaX(mouse, input), 0);
  EXPECT_EQ(mouse.lastMouseX, 190);
  EXPECT_EQ(MouseDeltaX(mouse, input), 0);
}

// One frame of mouse look from a given state, the pointer last reported at (px, py).
TEST(MouseLook, OneFrame) {
  struct Case {
    const char* name;
    float yaw, horizon;
    int32_t lastX, lastY;  // where the previous frame left the baseline
    int32_t px, py;
    float wantYaw, wantHorizon;
  };
  const Case cases[] = {
      {"first full-screen frame: baseline (0, 0), pointer in the middle", 0, 0, 0, 0, 160, 120,
       -160, -80},
      {"pointer still in the middle", 12, 34, 160, 120, 160, 120, 12, 34},
      {"right and up", 0, 0, 160, 120, 197, 100, -37, 20},
      {"left and down", 5, 10, 160, 120, 100, 150, 65, -20},
      {"up past 240 in one frame", 0, 200, 160, 120, 160, 0, 0, 240},
      {"down below -80 in one frame", 0, 0, 160, 120, 160, 239, 0, -80},
      {"held at 240 against a further push", 0, 240, 160, 120, 160, 119, 0, 240},
      {"from 240 back down", 0, 240, 160, 120, 160, 121, 0, 239},
      {"yaw far past a turn keeps going", 1000000, 0, 160, 120, 0, 120, 1000160, 0},
      {"yaw far below zero keeps going", -1000000, 0, 160, 120, 319, 120, -1000159, 0},
      // Past 2^24 the 32-bit store rounds: 16777219 is a tie, kept even at 16777220.
      {"yaw past 2^24 rounds as a 32-bit float", 16777216, 0, 160, 120, 157, 120, 16777220, 0},
  };
  for (const Case& c : cases) {
    HeadlessPlatform input;
    input.PointerAt(0, c.px, c.py);
    TViewer viewer;
    viewer.yaw = c.yaw;
    viewer.horizon = c.horizon;
    MouseState mouse{c.lastX, c.lastY};
    LookAround(viewer, mouse, input);
    EXPECT_EQ(viewer.yaw, c.wantYaw) << c.name;
    EXPECT_EQ(viewer.horizon, c.wantHorizon) << c.name;
    EXPECT_EQ(viewer.x, 1.5f) << c.name;  // the mouse never moves the viewer
    EXPECT_EQ(viewer.y, 18.5f) << c.name;
    EXPECT_EQ(input.warps, (std::vector<int32_t>{160, 120})) << c.name;
    // The discarded reads took in the warp's report.
    EXPECT_EQ(mouse.lastMouseX, 160) << c.name;
    EXPECT_EQ(mouse.lastMouseY, 120) << c.name;
  }
}

// A move from the middle to (197, 100) reported after n pointer reads of a
// frame. The frame reads y, y, x, x, warps, then x, x, y, y: a move that lands
// between two reads of one delta, or between the deltas and the warp's report,
// is lost in whole or in part.
TEST(MouseLook, AMoveReportedDuringTheFrame) {
  struct Case {
    int32_t reads;
    float yaw1, horizon1;  // after the frame it arrives in
    float yaw2, horizon2;  // after the next frame, the pointer still
  };
  const Case cases[] = {
      {0, -37, 20, -37, 20},  // before the frame reads anything: all of it
      {1, -37, 0, -37, 0},    // between the two y reads: y lost
      {2, -37, 0, -37, 0},    // between the deltas: y already read, lost
      {3, 0, 0, 0, 0},        // between the two x reads: both lost
      {4, 0, 0, 0, 0},        // after the deltas, before the warp's report: both lost
      {5, 0, 0, 0, 0},        // between the discarded x reads: the baseline takes it
      {6, 0, 0, -37, 0},      // after the discarded x reads: x next frame, y lost
      {7, 0, 0, -37, 0},      // between the discarded y reads
      {8, 0, 0, -37, 20},     // after the frame: all of it next frame
  };
  for (const Case& c : cases) {
    HeadlessPlatform input;
    input.PointerAt(0, 160, 120);
    input.PointerX();  // the pointer is in the middle before the frame
    TViewer viewer;
    MouseState mouse{160, 120};
    input.PointerAfterReads(c.reads, 197, 100);
    LookAround(viewer, mouse, input);
    EXPECT_EQ(viewer.yaw, c.yaw1) << "after " << c.reads << " reads";
    EXPECT_EQ(viewer.horizon, c.horizon1) << "after " << c.reads << " reads";
    LookAround(viewer, mouse, input);
    EXPECT_EQ(viewer.yaw, c.yaw2) << "after " << c.reads << " reads, next frame";
    EXPECT_EQ(viewer.horizon, c.horizon2) << "after " << c.reads << " reads, next frame";
  }
}

}  // namespace
