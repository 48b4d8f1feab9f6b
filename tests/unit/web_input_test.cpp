#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/input/game_input.h"
#include "platform/web/web_input.h"

namespace {

// The browser's event.key: what the key types, so W is W on any layout and with Shift down.
TEST(WebInput, KeyValuesAsGameCodes) {
  struct Case {
    const char* key;
    int32_t code;
  };
  const Case cases[] = {
      {"w", Keys::W}, {"W", Keys::W}, {"a", Keys::A}, {"S", Keys::S}, {"d", Keys::D},
      {"Escape", Keys::Escape},
      {"1", '1'},
      {"Esc", -1},       // an old name no current browser sends
      {"Shift", -1},     // named keys are no game keys
      {"ArrowUp", -1},
      {"\xc3\xa9", -1},  // "é": one character, but not ASCII
      {"", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(GameKeyOf(c.key), c.code) << '"' << c.key << '"';
}

// Halves away from zero, so that a move and the same move back are the same size.
TEST(WebInput, CssPixelsRoundToTheNearestDevicePixel) {
  struct Case {
    double css;
    double ratio;
    int32_t device;
  };
  const Case cases[] = {
      {31, 1, 31},   {-12, 1, -12}, {0, 2, 0},
      {31, 2, 62},   {0.25, 2, 1},  {-0.25, 2, -1},  // halves away from zero
      {0.2, 2, 0},   {-0.2, 2, 0},
      {3, 1.5, 5},   {-3, 1.5, -5}, {1, 1.25, 1},    // zoomed: 4.5 and 1.25 device pixels
      {700.5, 1, 701}, {1023.75, 2, 2048},           // a finger's place
  };
  for (const Case& c : cases) EXPECT_EQ(DevicePixels(c.css, c.ratio), c.device) << c.css << " at " << c.ratio;
}

// A press counted once: the stick's second report of the same keys is no new press.
TEST(WebInput, TheStickPressesEachKeyOnce) {
  WebKeyboard keyboard;
  keyboard.StickHolds(StickKeys::W);
  EXPECT_TRUE(keyboard.TakeHit(Keys::W));
  keyboard.StickHolds(StickKeys::W);
  keyboard.StickHolds(StickKeys::W | StickKeys::A);
  EXPECT_FALSE(keyboard.TakeHit(Keys::W));
  EXPECT_TRUE(keyboard.TakeHit(Keys::A));
  EXPECT_TRUE(keyboard.Held(Keys::W));
}

// Which events are the program's: the page keeps the others (Tab, F5, Ctrl+...).
TEST(WebInput, OnlyGameKeysAreTheProgramsOwn) {
  WebKeyboard keyboard;
  EXPECT_TRUE(keyboard.Down("w", "KeyW", false));
  EXPECT_FALSE(keyboard.Down("Tab", "Tab", false));
  EXPECT_FALSE(keyboard.Down("F5", "F5", false));
  EXPECT_TRUE(keyboard.Down("Escape", "Escape", false));
  EXPECT_TRUE(keyboard.Up("W", "KeyW"));
  EXPECT_FALSE(keyboard.Up("Tab", "Tab"));
}

// More keys down than slots: each released by its letter, none left held.
TEST(WebInput, MoreKeysThanSlotsAreReleasedByTheirLetters) {
  WebKeyboard keyboard;
  const std::string letters = "QERTYUIOPFGHJKLZXW";  // 18 keys, W last, past the slots
  static_assert(WebKeyboard::kMostCodesHeld < 18);
  for (char c : letters) keyboard.Down(std::string(1, c).c_str(), (std::string("Key") + c).c_str(), false);
  EXPECT_TRUE(keyboard.Held(Keys::W));
  keyboard.Up("w", "KeyW");
  EXPECT_FALSE(keyboard.Held(Keys::W));
}

// The touch stick leans as a pad's stick does, in CSS pixels past its dead zone of 12.
TEST(WebInput, TheTouchStickHoldsTheKeysItsPushLeansTo) {
  WebKeyboard keyboard;
  keyboard.StickPushed(0, -11);
  EXPECT_FALSE(keyboard.Held(Keys::W));
  keyboard.StickPushed(20, -20);
  EXPECT_TRUE(keyboard.Held(Keys::W));
  EXPECT_TRUE(keyboard.Held(Keys::D));
  keyboard.StickPushed(0, 0);
  EXPECT_FALSE(keyboard.Held(Keys::W));
  EXPECT_FALSE(keyboard.Held(Keys::D));
}

TEST(WebInput, AStandardGamepadReadsAsThePad) {
  const double axes[] = {-0.5, 1.0, 2.0, NAN};
  int32_t pressed[17] = {};
  pressed[8] = 1;   // Back, View or Select
  pressed[12] = 1;  // the D-pad's up
  pressed[15] = 1;  // and right
  const PadReading r = StandardPadReading(axes, 4, pressed, 17);
  EXPECT_EQ(r.leftX, -0.5f);
  EXPECT_EQ(r.leftY, 1.0f);
  EXPECT_EQ(r.rightX, 1.0f) << "beyond the travel is the edge";
  EXPECT_EQ(r.rightY, 0.0f) << "no number is at rest";
  EXPECT_TRUE(r.back);
  EXPECT_TRUE(r.up);
  EXPECT_TRUE(r.right);
  EXPECT_FALSE(r.down);
  EXPECT_FALSE(r.left);

  // A pad with two axes and no D-pad: the rest reads as at rest.
  const PadReading small = StandardPadReading(axes, 2, pressed, 4);
  EXPECT_EQ(small.rightX, 0.0f);
  EXPECT_FALSE(small.back);
  EXPECT_FALSE(small.up);
}

// Fed into a GameInput's keys, the page's keys join its pads as the desktop's do.
TEST(WebInput, TheKeyboardFedIntoTheGameInputWalksBesideThePad) {
  GameInput input;
  input.FocusChanged(true);
  WebKeyboard keyboard(input.keys);
  keyboard.Down("z", "KeyW", false);
  PadReading right;
  right.right = true;
  input.PadsRead(&right, 0);
  EXPECT_TRUE(input.Held(Keys::W)) << "the key at W's place";
  EXPECT_TRUE(input.Held(Keys::D)) << "the pad's D-pad";
  keyboard.Up("w", "KeyW");
  EXPECT_FALSE(input.Held(Keys::W));
}

}  // namespace
