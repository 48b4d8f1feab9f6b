// web_input.h -- the browser's key, focus, touch and gamepad reports as the game's input, and its
// CSS pixels as device pixels; no emscripten in it, so the native tests run it.
#pragma once

#include <array>
#include <cstdint>

#include "platform/input/keyboard_state.h"
#include "platform/input/pad.h"
#include "platform/input/stick.h"

// `key` is the event's key value (what the key types, as the desktop reads key codes, not
// positions): one character folded to upper case gives its code, "Escape" gives Keys::Escape;
// anything else is -1.
int32_t GameKeyOf(const char* key);

// CSS pixels at `ratio` device pixels each, rounded to the nearest whole device pixel, halves
// away from zero. Motion is rounded as it comes (a mouse reports whole CSS pixels); a finger's
// positions are rounded before their difference is taken, so that nothing is lost between moves.
int32_t DevicePixels(double cssPixels, double ratio);

// `code` is the event's code (the key's place, named as on a US keyboard): the keys at W, A, S
// and D's places walk on every layout. Their game code, or -1 for any other place.
int32_t PlaceKeyOf(const char* code);

// The game key a keydown or keyup is: its place where that is a walking key's, else what it types.
int32_t GameKeyOf(const char* key, const char* code);

// A gamepad of the browser's "standard" mapping: its axes (left stick 0 and 1, right stick 2 and
// 3) and whether each button is pressed (D-pad 12 to 15; Back, View or Select 8). What it lacks
// reads as at rest.
PadReading StandardPadReading(const double* axes, int32_t axisCount, const int32_t* pressed, int32_t buttonCount);

// The keyboard as the browser reports it, and the keys the touch stick holds.
class WebKeyboard {
 public:
  static constexpr std::size_t kMostCodesHeld = 16;

  // A keydown: `key` its event.key, `code` its event.code (the key's place), `repeat` the
  // browser's auto-repeat. False when it is no game key (the page keeps it).
  bool Down(const char* key, const char* code, bool repeat);
  // A keyup, matched to its keydown by the place: Shift or a layout switched in between
  // changes what it types. False when it is no game key. A game key held by another key or by
  // the stick stays held (on a French layout both Z, at W's place, and W walk).
  bool Up(const char* key, const char* code);
  // No key stays held, so nobody walks on alone; the stick holds its keys again at its next move.
  void FocusLost();
  void FocusGained() { keyboard_.FocusGained(); }
  // The stick holds the keys of `held` (StickKeys bits) and lets go of the others it held.
  void StickHolds(uint32_t held);
  // The touch stick pushed (dx, dy) CSS pixels from where the thumb landed.
  void StickPushed(double dx, double dy);

  bool Held(int32_t key) const { return keyboard_.Held(key); }
  bool TakeHit(int32_t key) { return keyboard_.TakeHit(key); }

 private:
  struct HeldCode {
    std::array<char, 32> code{};  // emscripten's short strings, 32 bytes
    int32_t key = -1;             // -1: the slot is free
  };
  HeldCode* Find(const char* code);
  // Whether a held key other than `except`, or the stick, holds the game's `key`.
  bool OthersHold(int32_t key, const HeldCode* except) const;

  KeyboardState keyboard_;
  std::array<HeldCode, kMostCodesHeld> held_{};
  uint32_t stick_ = 0;
};
