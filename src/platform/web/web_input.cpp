// web_input.cpp -- the browser's input reports as the game's keys, its CSS pixels as device pixels.
#include "platform/web/web_input.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/platform.h"

int32_t GameKeyOf(const char* key) {
  if (std::strcmp(key, "Escape") == 0) return Keys::Escape;
  const auto c = static_cast<unsigned char>(key[0]);
  // One ASCII character; a longer name ("Shift", "ArrowUp") or a non-ASCII one is no game key.
  if (c == 0 || key[1] != 0 || c >= 0x80) return -1;
  if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
  return c;
}

int32_t PlaceKeyOf(const char* code) {
  static constexpr struct {
    const char* code;
    int32_t key;
  } kPlaces[] = {{"KeyW", Keys::W}, {"KeyA", Keys::A}, {"KeyS", Keys::S}, {"KeyD", Keys::D}};
  for (const auto& p : kPlaces) {
    if (std::strcmp(code, p.code) == 0) return p.key;
  }
  return -1;
}

int32_t GameKeyOf(const char* key, const char* code) {
  const int32_t place = PlaceKeyOf(code);
  return place >= 0 ? place : GameKeyOf(key);
}

PadReading StandardPadReading(const double* axes, int32_t axisCount, const int32_t* pressed, int32_t buttonCount) {
  const auto axis = [&](int32_t i) {
    const double value = i < axisCount ? axes[i] : 0.0;
    return static_cast<float>(std::isfinite(value) ? std::clamp(value, -1.0, 1.0) : 0.0);
  };
  const auto button = [&](int32_t i) { return i < buttonCount && pressed[i] != 0; };
  PadReading r;
  r.leftX = axis(0);
  r.leftY = axis(1);
  r.rightX = axis(2);
  r.rightY = axis(3);
  r.back = button(8);
  r.up = button(12);
  r.down = button(13);
  r.left = button(14);
  r.right = button(15);
  return r;
}

int32_t DevicePixels(double cssPixels, double ratio) { return static_cast<int32_t>(std::round(cssPixels * ratio)); }

WebKeyboard::HeldCode* WebKeyboard::Find(const char* code) {
  for (HeldCode& h : held_) {
    if (h.key >= 0 && std::strncmp(h.code.data(), code, h.code.size()) == 0) return &h;
  }
  return nullptr;
}

bool WebKeyboard::OthersHold(int32_t key, const HeldCode* except) const {
  if (::StickHolds(stick_, key)) return true;
  for (const HeldCode& h : held_) {
    if (&h != except && h.key == key) return true;
  }
  return false;
}

bool WebKeyboard::Down(const char* key, const char* code, bool repeat) {
  const int32_t game = GameKeyOf(key, code);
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
  const int32_t game = h != nullptr ? h->key : GameKeyOf(key, code);
  if (h != nullptr) h->key = -1;
  if (game < 0) return false;
  if (!OthersHold(game, h)) keyboard_.Up(game);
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
  const uint32_t was = std::exchange(stick_, held);
  for (const auto& k : kStick) {
    if ((held & k.bit) != 0 && (was & k.bit) == 0) keyboard_.Down(k.key, false, true);
    if ((was & k.bit) != 0 && (held & k.bit) == 0 && !OthersHold(k.key, nullptr)) keyboard_.Up(k.key);
  }
}

void WebKeyboard::StickPushed(double dx, double dy) {
  constexpr double kDeadZone = 12.0;  // CSS pixels of push that hold no key
  StickHolds(StickKeysOf(dx, dy, kDeadZone));
}
