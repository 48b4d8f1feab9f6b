/*
 * Checks keyboard handling at two levels by replaying scripted reports and then reading which game
 * keys are held and which were pressed. The first tests drive KeyboardState directly with game key
 * codes and concentrate on what happens around a change of focus. The later ones go through
 * PlacedKeys, where a report names a physical place and what it types, and Feed turns one script
 * into the calls that either backend would make. Each case starts from a fresh object, because
 * held keys and unread presses carry over from report to report.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/input/key_places.h"
#include "platform/input/keyboard_state.h"
#include "platform/input/stick.h"
#include "platform/web/web_input.h"  // GameKeyOf: what a key types as the game code, as both backends read it

namespace {

constexpr int32_t W = Keys::W;

// A key set with just this one key down, standing in for a keyboard read or a focus snapshot. The
// code indexes the set directly, so it must be a valid one: a negative key would become a huge
// index.
KeySet Down(int32_t key) {
  KeySet down{};
  down[static_cast<size_t>(key)] = true;
  return down;
}

// Held and hit are separate answers: held is the state after the last report, while a hit stays
// until TakeHit reads it. A press followed by its release therefore ends as held false, hit true.
struct KeyCase {
  const char* name;
  std::function<void(KeyboardState&)> reports;  // what the window system reported, in order
  bool held;                                    // W afterwards
  bool hit;
};

// The last argument of Down says whether the window has the focus. Passing false still records the
// press but must not mark the key held, which is why that case expects a hit alone.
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
         // The release arrives between the snapshot and the focus report, so it has to strike W
         // from the snapshot too. Otherwise FocusGained would bring W back as already down and the
         // real press after it would be swallowed as a repeat.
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
    EXPECT_FALSE(keyboard.Held(Keys::A));
    EXPECT_FALSE(keyboard.TakeHit(Keys::A));
  }
}

// FocusGained returns true when the caller has to read the keyboard itself, as Feed does below. A
// snapshot answers exactly one gain, and a loss in between does not use it up.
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

// The codes sit just below the table, just past its end and far beyond it. Of these, -1 is also
// what WalkingKeyAt answers for a place that is no walking key. Up is called as well, since a
// release with such a code must be just as harmless.
TEST(KeyboardState, CodesOutsideTheTableAreNeverHeldNorPressed) {
  KeyboardState keyboard;
  for (const int32_t key : {-1, kKeyCodeCount, 100000}) {
    keyboard.Down(key, false, true);
    EXPECT_FALSE(keyboard.Held(key)) << key;
    EXPECT_FALSE(keyboard.TakeHit(key)) << key;
    keyboard.Up(key);
  }
}

}  // namespace

// The keys by place, as both backends feed them: the desktop names a place by its scancode (a
// USB usage), the page by its event.code; each says what the key types as it goes down and up.
namespace {

enum class Backend { Desktop, Page };

// One report: a key down or up at the place a US keyboard's `place` letter is, typing `typed`
// (event.key; a game code for the desktop as its keycode gives it); the focus; the touch stick.
struct Report {
  // Fields that a kind of report does not use keep their defaults, so a focus report has place 0
  // and types nothing.
  enum { Press, Release, Blur, Focus, Stick } what;
  char place = 0;
  const char* typed = "";
  bool repeat = false;
  // The complete set of StickKeys bits held from now on, not a change to the previous one:
  // Stick(0) lets go of everything the stick held.
  uint32_t stick = 0;
};
Report KeyDown(char place, const char* typed, bool repeat = false) { return {Report::Press, place, typed, repeat}; }
Report KeyUp(char place, const char* typed) { return {Report::Release, place, typed}; }
Report Stick(uint32_t held) { return {Report::Stick, 0, "", false, held}; }
const Report kBlur{Report::Blur};
const Report kFocus{Report::Focus};

// The same physical key under each backend's name: 'W' becomes usage 4 + 22 = 26 on the desktop
// and "KeyW" on the page.
KeyPlace PlaceOf(Backend backend, char letter) {
  if (backend == Backend::Desktop) return KeyPlace::Numbered(4 + (letter - 'A'));  // USB usages: A is 4
  return KeyPlace::Named((std::string("Key") + letter).c_str());
}

void Feed(Backend backend, PlacedKeys& keys, const std::vector<Report>& reports) {
  for (const Report& r : reports) {
    // Worked out for every report, even those without a key. For these the letter is 0 and the
    // result names no real place, but the focus and stick branches never use it.
    const KeyPlace place = PlaceOf(backend, r.place);
    switch (r.what) {
      // GameKeyAt lets a walking key's place decide first and falls back on the typed letter
      // elsewhere. So 's' typed at D's place gives D, and 'w' typed at Z's place gives W.
      case Report::Press: keys.Down(place, GameKeyAt(place, GameKeyOf(r.typed)), r.repeat, true); break;
      // The key passed here comes from what the place types now, which may differ from what it
      // typed when pressed. PlacedKeys has to remember the press by its place: 'w' down and 'z' up
      // at Z's place must still release W.
      case Report::Release: keys.Up(place, GameKeyAt(place, GameKeyOf(r.typed))); break;
      case Report::Blur: keys.FocusLost(); break;
      case Report::Focus:
        if (keys.FocusGained()) keys.KeysDown(KeySet{});  // the desktop reads the keyboard; none here
        break;
      case Report::Stick: keys.StickHolds(r.stick); break;
    }
  }
}

// The game's W and D afterwards: held, and pressed since the start (read once).
TEST(KeysByPlace, KeysAndTheStickHoldAndLetGoAlikeOnEveryBackend) {
  struct Case {
    const char* name;
    std::vector<Report> reports;
    bool wHeld, wHit, dHeld, dHit;
  };
  // Several sources can hold one game key, and it is let go only with the last of them. On the
  // French layout, W's place typing 'z' and Z's place typing 'w' both hold W, so releasing the
  // first leaves W held and releasing the second ends it. The stick counts as one more such source
  // beside the keyboard.
  const Case cases[] = {
      {"a press", {KeyDown('W', "w")}, true, true, false, false},
      {"a press and its release", {KeyDown('W', "w"), KeyUp('W', "w")}, false, true, false, false},
      {"released after Shift made it W", {KeyDown('W', "w"), KeyUp('W', "W")}, false, true, false, false},
      {"released after the layout switched (a Cyrillic key there)",
       {KeyDown('W', "w"), KeyUp('W', "\xd1\x84")}, false, true, false, false},
      {"W typed at Z's place, let go after the layout switched to type Z there",
       {KeyDown('Z', "w"), KeyUp('Z', "z")}, false, true, false, false},
      {"D typed at E's place, let go after the layout switched to type a Cyrillic letter there",
       {KeyDown('E', "d"), KeyUp('E', "\xd1\x83")}, false, false, false, true},
      {"a release never seen pressed goes by what it types", {KeyUp('Z', "w")}, false, false, false, false},
      {"a repeat of a key held since before the focus is held, no press", {KeyDown('W', "w", true)}, true, false, false,
       false},
      {"losing the focus lets go of every key", {KeyDown('W', "w"), KeyDown('D', "d"), kBlur}, false, true, false, true},
      {"a key held into the focus comes back as a repeat", {KeyDown('W', "w"), kBlur, kFocus, KeyDown('W', "w", true)},
       true, true, false, false},
      {"the stick holds its keys", {Stick(StickKeys::W | StickKeys::D)}, true, true, true, true},
      {"the stick turning from forward to forward-right presses only D",
       {Stick(StickKeys::W), Stick(StickKeys::W | StickKeys::D)}, true, true, true, true},
      {"the stick let go", {Stick(StickKeys::W | StickKeys::D), Stick(0)}, false, true, false, true},
      {"the stick let go of W while the keyboard's D is down", {KeyDown('D', "d"), Stick(StickKeys::W), Stick(0)},
       false, true, true, true},
      {"after a lost focus the stick's next move holds its keys again", {Stick(StickKeys::W), kBlur, Stick(StickKeys::W)},
       true, true, false, false},
      {"on a French layout the key at W's place, Z, walks", {KeyDown('W', "z")}, true, true, false, false},
      {"and so does W, at Z's place", {KeyDown('Z', "w")}, true, true, false, false},
      {"both down and one let go, W is still held", {KeyDown('W', "z"), KeyDown('Z', "w"), KeyUp('W', "z")}, true, true,
       false, false},
      {"and both let go, it is not", {KeyDown('W', "z"), KeyDown('Z', "w"), KeyUp('W', "z"), KeyUp('Z', "w")}, false,
       true, false, false},
      {"a walking key's place wins over its letter (S at D's place)", {KeyDown('D', "s")}, false, false, true, true},
      {"the stick let go of W while the keyboard's W is down", {KeyDown('W', "w"), Stick(StickKeys::W), Stick(0)}, true,
       true, false, false},
      {"the keyboard's W let go while the stick holds W", {Stick(StickKeys::W), KeyDown('W', "w"), KeyUp('W', "w")},
       true, true, false, false},
  };
  // Both backends share one table of expected results, so a difference in how either names its
  // places shows up as a failure under that backend's prefix.
  for (const Backend backend : {Backend::Desktop, Backend::Page}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(backend == Backend::Desktop ? "desktop: " : "page: ") + c.name);
      PlacedKeys keys;
      Feed(backend, keys, c.reports);
      EXPECT_EQ(keys.Held(Keys::W), c.wHeld);
      EXPECT_EQ(keys.TakeHit(Keys::W), c.wHit);
      EXPECT_EQ(keys.Held(Keys::D), c.dHeld);
      EXPECT_EQ(keys.TakeHit(Keys::D), c.dHit);
    }
  }
}

// The walking places as each backend names them: the desktop's scancodes are USB usages.
TEST(KeysByPlace, EachBackendsNameOfAWalkingPlaceIsThatKey) {
  for (const WalkingPlace& w : kWalkingPlaces) {
    EXPECT_EQ(WalkingKeyAt(KeyPlace::Numbered(w.usage)), w.game) << w.webCode;
    EXPECT_EQ(WalkingKeyAt(KeyPlace::Named(w.webCode)), w.game) << w.webCode;
    // Ties the table to the arithmetic in PlaceOf, which relies on usages running in alphabetical
    // order from A at 4 and on game codes being capital letters.
    EXPECT_EQ(w.usage, 4 + (w.game - 'A')) << w.webCode;
    EXPECT_EQ(std::string("Key") + static_cast<char>(w.game), w.webCode);
  }
  // Z is 25 letters after A, so its usage is 4 + 25 = 29. It must give -1 under both names, since
  // Z's place walks only through the letter it types.
  EXPECT_EQ(WalkingKeyAt(KeyPlace::Numbered(29)), -1) << "Z's place";
  EXPECT_EQ(WalkingKeyAt(KeyPlace::Named("KeyZ")), -1);
}

}  // namespace
