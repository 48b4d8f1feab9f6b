// game_pads.cpp -- the pads plugged in, read as one.
#include "platform/sdl/game_pads.h"

#include <algorithm>

void GamePads::Added(int32_t deviceIndex) {
  const int32_t id = devices_.Open(deviceIndex);
  // A pad reported twice keeps a single entry, so the one erase in Removed forgets it entirely.
  if (id >= 0 && std::find(open_.begin(), open_.end(), id) == open_.end()) open_.push_back(id);
}

bool GamePads::Removed(int32_t id) {
  const auto gone = std::find(open_.begin(), open_.end(), id);
  if (gone == open_.end()) return false;
  devices_.Close(id);
  open_.erase(gone);
  return true;
}

bool GamePads::Read(PadReading& reading) {
  // Comes before the loop so that the merge sees this tick's state.
  devices_.Update();
  reading = PadReading{};
  for (const int32_t id : open_) reading = Merge(reading, devices_.Read(id));
  return !open_.empty();
}

void GamePads::Close() {
  for (const int32_t id : open_) devices_.Close(id);
  // Emptied so that the destructor, calling Close again, closes no id twice.
  open_.clear();
}
