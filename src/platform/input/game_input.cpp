// game_input.cpp -- the rules that join the keys, the pads, the pointer and the focus.
#include "platform/input/game_input.h"

#include "platform/platform.h"

bool GameInput::TakeHit(int32_t key) {
  const bool padEnds = key == Keys::Escape && pad_.TakeEnd();  // Back held ends as Escape does
  return keys.TakeHit(key) || padEnds;
}

bool GameInput::FocusChanged(bool gained) {
  focused_ = gained;
  pointer.Away(!gained);
  if (gained) return keys.FocusGained();
  keys.FocusLost();
  pad_.Release();
  return false;
}

bool GameInput::PadsRead(const PadReading* reading, uint64_t nowMs) {
  if (reading == nullptr || !focused_) {
    pad_.Release();
    return false;
  }
  pad_.Read(*reading, nowMs);
  pointer.Nudge(pad_.TakeMotionX(), pad_.TakeMotionY());
  return pad_.Used();
}
