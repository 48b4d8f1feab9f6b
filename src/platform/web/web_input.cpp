// web_input.cpp -- the browser's input reports as the game's keys, its CSS pixels as device pixels.
#include "platform/web/web_input.h"

#include <cmath>
#include <cstring>

#include "platform/platform.h"

int32_t GameKeyOf(const char* key) {
  if (std::strcmp(key, "Escape") == 0) return Keys::Escape;
  const auto c = static_cast<unsigned char>(key[0]);
  // One ASCII character; a longer name ("Shift", "ArrowUp") or a non-ASCII one is no game key.
  if (c == 0 || key[1] != 0 || c >= 0x80) return -1;
  if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
  return c;
}

int32_t DevicePixels(double cssPixels, double ratio) { return static_cast<int32_t>(std::round(cssPixels * ratio)); }

WebKeyboard::HeldCode* WebKeyboard::Find(const char* code) {
  for (HeldCode& h : held_) {
    if (h.key >= 0 && std::strncmp(h.code.data(), code, h.code.size()) == 0) return &h;
  }
  return nullptr;
}

bool WebKeyboard::Down(const char* key, const char* code, bool repeat) {
  const int32_t game = GameKeyOf(key);
  if (game < 0) return false;
  // A repeat of a key not known as held was held since before the focus: held, but no press.
  keyboard_.Down(game, repeat, true);
  HeldCode* slot = Find(code);
  for (HeldCode& h : held_) {
    if (slot == nullptr && h.key < 0) slot = &h;
  }
  if (slot == nullptr) return true;  // more keys down than anyone has fingers: its release goes by name
  std::strncpy(slot->code.data(), code, slot->code.size() - 1);
  slot->key = game;
  return true;
}

bool WebKeyboard::Up(const char* key, const char* code) {
  HeldCode* h = Find(code);
  const int32_t game = h != nullptr ? h->key : GameKeyOf(key);
  if (h != nullptr) h->key = -1;
  if (game < 0) return false;
  keyboard_.Up(game);
  return true;
}

void WebKeyboard::FocusLost() {
  keyboard_.FocusLost();
  for (HeldCode& h : held_) h.key = -1;
  stick_ = 0;
}

void WebKeyboard::StickHolds(uint32_t held) {
  static constexpr struct {
    uint32_t bit;
    int32_t key;
  } kStick[] = {{StickKeys::W, Keys::W}, {StickKeys::A, Keys::A}, {StickKeys::S, Keys::S}, {StickKeys::D, Keys::D}};
  for (const auto& k : kStick) {
    const bool was = (stick_ & k.bit) != 0;
    const bool now = (held & k.bit) != 0;
    if (now && !was) keyboard_.Down(k.key, false, true);
    if (was && !now) keyboard_.Up(k.key);
  }
  stick_ = held;
}
