/*
 * Checks how KeyboardState turns reported presses, releases and focus changes into two separate
 * answers: whether a key is held, and whether it was pressed since last asked. A table of short
 * report sequences is replayed, each on a fresh object, and both answers are then read for W. Two
 * further tests cover which focus report a snapshot counts for, and key codes that lie outside the
 * table. The order of the calls matters throughout, since the same press counts as new or as a
 * repeat depending on what was reported before it.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/platform.h"
#include "platform/input/keyboard_state.h"

namespace {

constexpr int32_t W = Keys::W;

// Builds a set with a single key down, the form both KeysDown and SnapshotAtFocus take. The code
// becomes an index with no range check here, so pass only codes inside the table.
KeySet Down(int32_t key) {
  KeySet down{};
  down[static_cast<size_t>(key)] = true;
  return down;
}

struct KeyCase {
  const char* name;
  std::function<void(KeyboardState&)> reports;  // what the window system reported, in order
  bool held;                                    // W afterwards
  bool hit;
};

TEST(KeyboardState, PressesAndHeldKeysFollowTheReportsAroundTheFocus) {
  const KeyCase cases[] = {
      {"a press", [](KeyboardState& k) { k.Down(W, false, true); }, true, true},
      {"a press and its release", [](KeyboardState& k) { k.Down(W, false, true); k.Up(W); }, false, true},
      {"auto-repeat is no second press",
       [](KeyboardState& k) { k.Down(W, false, true); k.TakeHit(W); k.Down(W, true, true); }, true, false},
      {"down since before the focus: SDL's first repeat, reported as a press, is none",
       [](KeyboardState& k) { k.KeysDown(Down(W)); k.Down(W, false, true); }, true, false},
      {"the window system says the reported press is of a key already down",
       [](KeyboardState& k) { k.AlreadyDown(W); k.Down(W, false, true); }, true, false},
      {"already down, let go and pressed again, it is a press",
       [](KeyboardState& k) { k.AlreadyDown(W); k.Down(W, false, true); k.Up(W); k.Down(W, false, true); }, true, true},
      {"let go and pressed again, it is a press",
       [](KeyboardState& k) { k.KeysDown(Down(W)); k.Up(W); k.Down(W, false, true); }, true, true},
      {"down in the server's snapshot at the focus",
       [](KeyboardState& k) { k.SnapshotAtFocus(Down(W)); k.FocusGained(); k.Down(W, false, true); }, true, false},
      {"released before SDL's late focus report, then pressed",
       [](KeyboardState& k) {
         // The release comes between the snapshot and the focus report. FocusGained must not bring
         // the snapshot's W back, or the press after it would be taken for a repeat.
         k.SnapshotAtFocus(Down(W)); k.Up(W); k.FocusGained(); k.Down(W, false, true);
       },
       true, true},
      {"pressed before SDL's late focus report (window id 0): a press, not held",
       [](KeyboardState& k) { k.Down(W, false, false); }, false, true},
      {"held keys are forgotten at the focus report, presses are not",
       [](KeyboardState& k) { k.Down(W, false, true); k.FocusGained(); }, false, true},
      {"and when the focus goes", [](KeyboardState& k) { k.Down(W, false, true); k.FocusLost(); }, false, true},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    KeyboardState keyboard;
    c.reports(keyboard);
    EXPECT_EQ(keyboard.Held(W), c.held);
    EXPECT_EQ(keyboard.TakeHit(W), c.hit);
    EXPECT_FALSE(keyboard.TakeHit(W));  // reading clears it
    // A is never reported, so a report about W must leave other keys alone.
    EXPECT_FALSE(keyboard.Held(Keys::A));
    EXPECT_FALSE(keyboard.TakeHit(Keys::A));
  }
}

TEST(KeyboardState, TheKeyboardIsReadAtTheFocusReportOnlyWhereNoSnapshotCameBefore) {
  KeyboardState keyboard;
  EXPECT_TRUE(keyboard.FocusGained());
  keyboard.SnapshotAtFocus(Down(W));
  EXPECT_FALSE(keyboard.FocusGained());  // the snapshot stands for this focus
  EXPECT_TRUE(keyboard.FocusGained());   // and for no later one
  keyboard.SnapshotAtFocus(Down(W));
  keyboard.FocusLost();  // SDL reports a loss between: the snapshot still waits for its focus
  EXPECT_FALSE(keyboard.FocusGained());
}

TEST(KeyboardState, CodesOutsideTheTableAreNeverHeldNorPressed) {
  KeyboardState keyboard;
  // The codes just off each end of the table, and one far beyond it. Up is called last with
  // nothing to expect: it only has to return.
  for (const int32_t key : {-1, kKeyCodeCount, 100000}) {
    keyboard.Down(key, false, true);
    EXPECT_FALSE(keyboard.Held(key)) << key;
    EXPECT_FALSE(keyboard.TakeHit(key)) << key;
    keyboard.Up(key);
  }
}

}  // namespace
