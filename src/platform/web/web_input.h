// web_input.h -- the browser's key, focus and touch reports as the game's keys, and its CSS
// pixels as device pixels; no emscripten in it, so the native tests run it.
#pragma once

#include <array>
#include <cstdint>

#include "platform/input/keyboard_state.h"

// `key` is the event's key value (what the key types, as the desktop reads key codes, not
// positions): one character folded to upper case gives its code, "Escape" gives Keys::Escape;
// anything else is -1.
int32_t GameKeyOf(const char* key);

// CSS pixels at `ratio` device pixels each, rounded to the nearest whole device pixel, halves
// away from zero. Motion is rounded as it comes (a mouse reports whole CSS pixels); a finger's
// positions are rounded before their difference is taken, so that nothing is lost between moves.
int32_t DevicePixels(double cssPixels, double ratio);

// The keys of the touch stick, as the page holds them: one bit each.
namespace StickKeys {
inline constexpr uint32_t W = 1;
inline constexpr uint32_t A = 2;
inline constexpr uint32_t S = 4;
inline constexpr uint32_t D = 8;
}  // namespace StickKeys

// The keyboard as the browser reports it, and the keys the touch stick holds.
class WebKeyboard {
 public:
  static constexpr std::size_t kMostCodesHeld = 16;

  // A keydown: `key` its event.key, `code` its event.code (the key's position), `repeat` the
  // browser's auto-repeat. False when it is no game key (the page keeps it).
  bool Down(const char* key, const char* code, bool repeat);
  // A keyup, matched to its keydown by the position: Shift or a layout switched in between
  // changes what it types. False when it is no game key.
  bool Up(const char* key, const char* code);
  // No key stays held, so nobody walks on alone; the stick holds its keys again at its next move.
  void FocusLost();
  void FocusGained() { keyboard_.FocusGained(); }
  // The stick holds the keys of `held` (StickKeys bits) and lets go of the others it held.
  void StickHolds(uint32_t held);

  bool Held(int32_t key) const { return keyboard_.Held(key); }
  bool TakeHit(int32_t key) { return keyboard_.TakeHit(key); }

 private:
  struct HeldCode {
    std::array<char, 32> code{};  // emscripten's short strings, 32 bytes
    int32_t key = -1;             // -1: the slot is free
  };
  HeldCode* Find(const char* code);

  KeyboardState keyboard_;
  std::array<HeldCode, kMostCodesHeld> held_{};
  uint32_t stick_ = 0;
};
