// key_places.cpp -- the keys by their places, and the release rule.
#include "platform/input/key_places.h"

#include <cstring>
#include <utility>

#include "platform/input/stick.h"
#include "platform/platform.h"

KeyPlace KeyPlace::Numbered(int32_t number) {
  KeyPlace place;
  place.number = number;
  return place;
}

KeyPlace KeyPlace::Named(const char* name) {
  KeyPlace place;
  // The array starts zeroed and at most 31 characters are copied, so the name stays terminated and
  // equal names match in every byte.
  std::strncpy(place.name.data(), name, place.name.size() - 1);
  return place;
}

int32_t WalkingKeyAt(const KeyPlace& place) {
  for (const WalkingPlace& w : kWalkingPlaces) {
    if (place.number >= 0 ? place.number == w.usage : std::strcmp(place.name.data(), w.webCode) == 0) return w.game;
  }
  return -1;
}

PlacedKeys::Slot* PlacedKeys::Find(const KeyPlace& place) {
  for (Slot& s : slots_) {
    // A freed slot keeps its old place, so the key test is what prevents a stale match.
    if (s.key >= 0 && s.place == place) return &s;
  }
  return nullptr;
}

bool PlacedKeys::OthersHold(int32_t key, const Slot* except) const {
  if (StickKeysHold(stick_, key)) return true;
  for (const Slot& s : slots_) {
    if (&s != except && s.key == key) return true;
  }
  return false;
}

void PlacedKeys::Down(const KeyPlace& place, int32_t key, bool repeat, bool inWindow) {
  if (key < 0) return;
  keyboard_.Down(key, repeat, inWindow);
  Slot* slot = Find(place);
  if (!inWindow) {  // not held (KeyboardState::Down): nor does its place hold anything
    if (slot != nullptr) slot->key = -1;
    return;
  }
  for (Slot& s : slots_) {
    // A place that already has a slot keeps it, so a repeat takes no second one.
    if (slot == nullptr && s.key < 0) slot = &s;
  }
  if (slot == nullptr) return;  // more keys down than anyone has fingers: its release goes by what it types
  slot->place = place;
  slot->key = key;
}

int32_t PlacedKeys::Up(const KeyPlace& place, int32_t typedNow) {
  Slot* slot = Find(place);
  const int32_t key = slot != nullptr ? std::exchange(slot->key, -1) : typedNow;
  // With W held at two places, the first release leaves it held and the second lets it go.
  if (key >= 0 && !OthersHold(key, slot)) keyboard_.Up(key);
  return key;
}

void PlacedKeys::StickHolds(uint32_t held) {
  // Stored before the loop because OthersHold reads stick_: with the old bits, a key just released
  // would still count as held.
  const uint32_t was = std::exchange(stick_, held);
  for (const StickKey& k : kStickKeys) {
    // Only changed bits act: going from 01 to 11 presses just the second bit's key.
    if ((held & k.bit) != 0 && (was & k.bit) == 0) keyboard_.Down(k.key, false, true);
    if ((was & k.bit) != 0 && (held & k.bit) == 0 && !OthersHold(k.key, nullptr)) keyboard_.Up(k.key);
  }
}

void PlacedKeys::FocusLost() {
  keyboard_.FocusLost();
  // A release arriving after this finds no slot and goes by typedNow.
  for (Slot& s : slots_) s.key = -1;
  stick_ = 0;
}
