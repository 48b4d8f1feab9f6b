#include <gtest/gtest.h>

#include <string>

#include "support/headless_game.h"

namespace {

TEST(HeadlessApp, CancelEndsBeforeAnyDisplayWithZero) {
  HeadlessPlatform headless;
  headless.answer = Answer::Cancel;
  EXPECT_EQ(RunHeadless(headless), 0);
  EXPECT_EQ(std::string(headless.askedQuestion), "Vollbild?");
  EXPECT_EQ(std::string(headless.title), "Vestigon");
  EXPECT_FALSE(headless.displayOpened);
  EXPECT_EQ(headless.presents, 0);
}

TEST(HeadlessApp, AnswersChooseWindowOrFullScreen) {
  struct Case {
    int32_t answer, depth;
    bool hidden;
  };
  for (const Case c : {Case{Answer::No, 0, false}, Case{Answer::Yes, 32, true}}) {
    HeadlessPlatform headless;
    headless.answer = c.answer;
    headless.CloseAt(1);
    EXPECT_EQ(RunHeadless(headless), 0);
    EXPECT_TRUE(headless.displayOpened);
    EXPECT_EQ(headless.displayRequest.width, 320);
    EXPECT_EQ(headless.displayRequest.height, 240);
    EXPECT_EQ(headless.displayRequest.depth, c.depth);
    EXPECT_EQ(headless.displayRequest.refreshRate, 60);
    EXPECT_EQ(headless.pointerHidden, c.hidden);
    EXPECT_EQ(headless.timerPeriod, 16);
  }
}

TEST(HeadlessApp, NoDisplayEndsWithOne) {
  HeadlessPlatform headless;
  headless.displayAvailable = false;
  EXPECT_EQ(RunHeadless(headless), 1);
  EXPECT_EQ(headless.presents, 0);
}

// Each case: events at ticks, and how many frames are presented before the loop ends.
TEST(HeadlessApp, EscapeAndCloseEndTheLoopAfterTheFrameThatSeesThem) {
  struct Case {
    const char* name;
    void (*script)(HeadlessPlatform&);
    int32_t presents;
  };
  const Case cases[] = {
      {"escape at tick 5", [](HeadlessPlatform& h) { h.KeyDownAt(5, Keys::Escape); }, 5},
      {"close at tick 3", [](HeadlessPlatform& h) { h.CloseAt(3); }, 3},
      {"escape pressed before the first frame",
       [](HeadlessPlatform& h) { h.KeyDownAt(0, Keys::Escape); }, 1},
      {"escape and close together end it once",
       [](HeadlessPlatform& h) {
         h.KeyDownAt(4, Keys::Escape);
         h.CloseAt(4);
       },
       4},
      {"escape held since before start-up is not a hit",
       [](HeadlessPlatform& h) {
         h.HeldBeforeStart(Keys::Escape);
         h.CloseAt(7);
       },
       7},
      {"escape released and pressed again is a hit",
       [](HeadlessPlatform& h) {
         h.HeldBeforeStart(Keys::Escape);
         h.KeyUpAt(2, Keys::Escape);
         h.KeyDownAt(6, Keys::Escape);
       },
       6},
      {"a press is still a press after a focus change",
       [](HeadlessPlatform& h) {
         h.KeyDownAt(3, Keys::Escape);
         h.FocusChangeAt(3);
       },
       3},
      {"other keys do not end it",
       [](HeadlessPlatform& h) {
         h.KeyDownAt(1, Keys::W);
         h.KeyDownAt(2, 'Q');
         h.CloseAt(9);
       },
       9},
  };
  for (const Case& c : cases) {
    HeadlessPlatform headless;
    c.script(headless);
    EXPECT_EQ(RunHeadless(headless), 0) << c.name;
    EXPECT_EQ(headless.presents, c.presents) << c.name;
  }
}

TEST_F(HeadlessGame, ACloseRequestAndEscapeInOneFrameLeaveNothingPendingForLater) {
  Start();
  headless.KeyDownAt(2, Keys::Escape);
  headless.CloseAt(2);
  EXPECT_TRUE(Frame());
  EXPECT_FALSE(Frame());  // Escape wins; the close request stays unread
  EXPECT_TRUE(headless.CloseRequested());
  EXPECT_FALSE(headless.CloseRequested());  // reading clears it
}

TEST_F(HeadlessGame, OneFramePerTickAndFpsAfterOneSecond) {
  Start();
  const int32_t start = headless.Millis();
  for (int32_t frame = 1; frame <= 62; ++frame) {
    ASSERT_TRUE(Frame());
    EXPECT_EQ(headless.Millis() - start, frame * 16);
    EXPECT_EQ(game->counter.fps, 0) << "frame " << frame;  // not more than 999 ms yet
  }
  ASSERT_TRUE(Frame());  // 63 * 16 = 1008 ms
  EXPECT_EQ(game->counter.fps, 63);
  EXPECT_EQ(headless.presents, 63);
  EXPECT_EQ(headless.ticksElapsed, 63);
}

TEST_F(HeadlessGame, SlowFramesWaitOnlyForTheNextTick) {
  Start();
  const int32_t start = headless.Millis();
  headless.Spend(40);  // the frame took two and a half ticks
  // The frame's first input query takes in the passed deadline at 32 (the one at 16 is skipped).
  // One taken in before the wait is no new event to the wait, so it sleeps to the next deadline,
  // as the desktop's does: at 48, not at once at 40. The next frame waits for 64, not 48 + 16.
  ASSERT_TRUE(Frame());
  EXPECT_EQ(headless.Millis() - start, 48);
  ASSERT_TRUE(Frame());
  EXPECT_EQ(headless.Millis() - start, 64);
}

TEST_F(HeadlessGame, EveryFrameAfterTheFirstStartsFromAClearedBuffer) {
  Start();
  // Inside a wall with the eye line at the bottom the view draws nothing, so
  // only what the back buffer held before the frame can show at (0, 100).
  game->viewer.x = 0.5f;
  game->viewer.y = 0.5f;
  game->viewer.horizon = 240.0f;
  const size_t marker = 100 * Canvas::kWidth;
  game->canvas.Pixels()[marker] = PackRgba(9, 9, 9);  // whatever start-up left behind
  ASSERT_TRUE(Frame());
  EXPECT_EQ(headless.lastPresented[marker], PackRgba(9, 9, 9));
  ASSERT_TRUE(Frame());
  EXPECT_EQ(headless.lastPresented[marker], PackRgba(0, 0, 0));
}

}  // namespace
