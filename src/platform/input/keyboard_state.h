// keyboard_state.h -- held keys, presses and the keys down before the focus, on the game's key codes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr int32_t kKeyCodeCount = 256;  // game codes are below this
using KeySet = std::array<bool, kKeyCodeCount>;  // one flag per game code

// Fed the window system's key and focus reports in order. Codes outside 0 .. kKeyCodeCount - 1
// are never held nor pressed.
class KeyboardState {
 public:
  // `repeat`: the window system's auto-repeat. `inWindow`: the report names our window; SDL
  // reports the focus some 200 ms late, and a key pressed before that report names none (0).
  void Down(int32_t key, bool repeat, bool inWindow);
  void Up(int32_t key);
  // Either way held keys are forgotten and presses are not: a key pressed between the focus and
  // SDL's late report of it is a real press. True when the focus came with no snapshot of the
  // keyboard at that moment (SnapshotAtFocus): then pass the keyboard as read now to KeysDown.
  bool FocusGained();
  void FocusLost();
  // The server's keyboard at the very moment of the focus, before SDL reports it.
  void SnapshotAtFocus(const KeySet& down);
  // Keys down on the keyboard now: none of them is a press until it has been let go.
  void KeysDown(const KeySet& down) { downBeforeFocus_ = down; }
  // The window system says its next report of `key` going down is of a key already down (a key
  // held since before the focus, whose first repeat SDL would take for a press).
  void AlreadyDown(int32_t key);

  bool Held(int32_t key) const;
  // A press since the last call for this key; reading clears it.
  bool TakeHit(int32_t key);

 private:
  KeySet held_{};
  KeySet hit_{};
  KeySet downBeforeFocus_{};
  bool snapshotTaken_ = false;  // the server's snapshot at the focus, not yet matched by SDL's report
};
