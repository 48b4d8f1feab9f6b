// key_places.h -- the keys by their places on the keyboard: the walking keys' places named once
// for every backend, and the one rule that lets a key go by the place it went down at.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/input/keyboard_state.h"
#include "platform/platform.h"

// The walking keys also go by their places, as on a US keyboard, so that they lie under the left
// hand on every layout (on a French one Z is at W's place, Q at A's). Each place by every name a
// backend reads it by.
struct WalkingPlace {
  int32_t game;         // the game's key code
  int32_t usage;        // the USB keyboard usage, which SDL's scancodes are
  const char* xkbName;  // the place's name in X's keyboard description
  uint32_t scanCode;    // the PC keyboard's scan code, as Windows reports it
  const char* webCode;  // the browser's event.code
};
inline constexpr std::array<WalkingPlace, 4> kWalkingPlaces{{
    {Keys::W, 26, "AD02", 0x11, "KeyW"},
    {Keys::A, 4, "AC01", 0x1e, "KeyA"},
    {Keys::S, 22, "AC02", 0x1f, "KeyS"},
    {Keys::D, 7, "AC03", 0x20, "KeyD"},
}};

// Where a key is on the keyboard: a number (the desktop's scancode) or a name (the browser's
// event.code, at most 31 characters; a longer one is cut).
struct KeyPlace {
  int32_t number = -1;
  std::array<char, 32> name{};

  static KeyPlace Numbered(int32_t number);
  static KeyPlace Named(const char* name);
  bool operator==(const KeyPlace& other) const { return number == other.number && name == other.name; }
};

// The walking key at `place`, or -1.
int32_t WalkingKeyAt(const KeyPlace& place);
// The game key a key at `place` is when it types the game's `typed` (-1: none): a walking key's
// place wins over what it types.
inline int32_t GameKeyAt(const KeyPlace& place, int32_t typed) {
  const int32_t walking = WalkingKeyAt(place);
  return walking >= 0 ? walking : typed;
}

// The keyboard as places going down and up, and the stick's walking keys (StickKeys bits).
// A key is let go by the place it went down at: Shift or a layout switched in between changes
// what it types, not which game key it let go. A game key held at another place or by the stick
// stays held (on a French layout both Z, at W's place, and W walk).
class PlacedKeys {
 public:
  static constexpr std::size_t kMostPlacesHeld = 16;

  // A report of the key at `place` going down as the game's `key` (GameKeyAt); `repeat` and
  // `inWindow` as KeyboardState::Down takes them.
  void Down(const KeyPlace& place, int32_t key, bool repeat, bool inWindow);
  // The key at `place` let go; `typedNow` the game key it is as the layout stands now, taken only
  // where its going down was not seen (held into the window, or more keys down than there are
  // slots). The game key let go, or -1.
  int32_t Up(const KeyPlace& place, int32_t typedNow);
  // The stick holds the keys of `held` and lets go of the others it held.
  void StickHolds(uint32_t held);

  // No key stays held, so nobody walks on alone; the stick holds its keys again at its next move.
  void FocusLost();
  // As KeyboardState's: true when the keyboard as read now is to be passed to KeysDown.
  bool FocusGained() { return keyboard_.FocusGained(); }
  void SnapshotAtFocus(const KeySet& down) { keyboard_.SnapshotAtFocus(down); }
  void KeysDown(const KeySet& down) { keyboard_.KeysDown(down); }
  void AlreadyDown(int32_t key) { keyboard_.AlreadyDown(key); }

  bool Held(int32_t key) const { return keyboard_.Held(key); }
  bool TakeHit(int32_t key) { return keyboard_.TakeHit(key); }

 private:
  struct Slot {
    KeyPlace place;
    int32_t key = -1;  // -1: the slot is free
  };
  Slot* Find(const KeyPlace& place);
  // Whether a key held at a place other than `except`'s, or the stick, holds the game's `key`.
  bool OthersHold(int32_t key, const Slot* except) const;

  KeyboardState keyboard_;
  std::array<Slot, kMostPlacesHeld> slots_{};
  uint32_t stick_ = 0;
};
