// keyboard_state.cpp -- held keys, presses and the keys down before the focus.
#include "platform/input/keyboard_state.h"

namespace {

bool Known(int32_t key) { return key >= 0 && key < kKeyCodeCount; }

}  // namespace

void KeyboardState::Down(int32_t key, bool repeat, bool inWindow) {
  if (!Known(key)) return;
  const auto k = static_cast<std::size_t>(key);
  // Auto-repeat is no press. SDL takes the first repeat of a key held down since before the
  // focus for a new press: the keyboard at the focus tells.
  if (!repeat && !held_[k] && !downBeforeFocus_[k]) hit_[k] = true;
  // SDL drops a focus lost again before its late report, so a key pressed before the report
  // would stay held with no change to clear it.
  held_[k] = inWindow;
}

void KeyboardState::AlreadyDown(int32_t key) {
  if (Known(key)) downBeforeFocus_[static_cast<std::size_t>(key)] = true;
}

void KeyboardState::Up(int32_t key) {
  if (!Known(key)) return;
  held_[static_cast<std::size_t>(key)] = false;
  downBeforeFocus_[static_cast<std::size_t>(key)] = false;
}

bool KeyboardState::FocusGained() {
  held_.fill(false);
  // Read at SDL's report, a key pressed since the focus (and still down) would pass for one
  // held since before it: the snapshot, where there was one, is the keyboard at the focus.
  const bool readNow = !snapshotTaken_;
  snapshotTaken_ = false;
  return readNow;
}

void KeyboardState::FocusLost() { held_.fill(false); }

void KeyboardState::SnapshotAtFocus(const KeySet& down) {
  downBeforeFocus_ = down;
  snapshotTaken_ = true;
}

bool KeyboardState::Held(int32_t key) const { return Known(key) && held_[static_cast<std::size_t>(key)]; }

bool KeyboardState::TakeHit(int32_t key) {
  if (!Known(key)) return false;
  const bool hit = hit_[static_cast<std::size_t>(key)];
  hit_[static_cast<std::size_t>(key)] = false;
  return hit;
}
