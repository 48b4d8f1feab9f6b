// game_input.h -- what the game asks of its input, from every backend's reports: the keys by place,
// the pads, the pointer and the focus, and the rules that join them.
#pragma once

#include <cstdint>

#include "platform/input/key_places.h"
#include "platform/input/pad.h"
#include "platform/input/pointer_state.h"

// A backend feeds its reports to the parts (keys, pointer) and to the calls below, and answers
// the game's queries with Held, TakeHit and the pointer's position.
class GameInput {
 public:
  // The keys or the pad.
  bool Held(int32_t key) const { return keys.Held(key) || pad_.Holds(key); }
  // Escape, or Back held on the pad.
  bool TakeHit(int32_t key);

  // The window (or page) gained or lost the focus. Without it the keys, the pad and the pointer
  // are the person's: nothing is held, and the pointer's reports move nothing until it is back.
  // True when the keys down now are to be read and passed to keys.KeysDown.
  bool FocusChanged(bool gained);
  bool Focused() const { return focused_; }

  // The pads as read once a tick at `nowMs` (`reading` null: none plugged in). The right stick
  // nudges the pointer for the time since the last reading; without the focus the pad holds
  // nothing. True when the pad was used (a stick past its dead zone, a button).
  bool PadsRead(const PadReading* reading, uint64_t nowMs);
  // A pad was pulled out: what it held is let go at once, not at the next reading.
  void PadRemoved() { pad_.Release(); }

  PlacedKeys keys;
  PointerState pointer;

 private:
  Pad pad_;
  bool focused_ = false;
};
