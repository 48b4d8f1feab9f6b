// web_input.h -- the browser's key, focus and touch reports as the game's input, and its CSS
// pixels as device pixels; no emscripten in it, so the native tests run it.
#pragma once

#include <cstdint>

#include "platform/input/key_places.h"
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

// The game key a keydown or keyup is: its place (event.code) where that is a walking key's, else
// what it types.
int32_t GameKeyOf(const char* key, const char* code);

// The keyboard as the browser reports it, and the keys the touch stick holds: the reports
// translated for the input layer's keys by place, which holds the rules.
class WebKeyboard {
 public:
  static constexpr std::size_t kMostCodesHeld = PlacedKeys::kMostPlacesHeld;

  // Into keys of its own, or into `keys` (a GameInput's, which joins them with the pads).
  WebKeyboard() = default;
  explicit WebKeyboard(PlacedKeys& keys) : keys_(keys) {}
  WebKeyboard(const WebKeyboard&) = delete;
  WebKeyboard& operator=(const WebKeyboard&) = delete;

  // A keydown: `key` its event.key, `code` its event.code (the key's place), `repeat` the
  // browser's auto-repeat. False when it is no game key (the page keeps it).
  bool Down(const char* key, const char* code, bool repeat);
  // A keyup, let go by the place it went down at. False when it is no game key.
  bool Up(const char* key, const char* code);
  void FocusLost() { keys_.FocusLost(); }
  // No snapshot of the keyboard here: a key held into the focus shows as a repeat.
  void FocusGained() { keys_.FocusGained(); }
  // The stick holds the keys of `held` (StickKeys bits) and lets go of the others it held.
  void StickHolds(uint32_t held) { keys_.StickHolds(held); }
  // The touch stick pushed (dx, dy) CSS pixels from where the thumb landed.
  void StickPushed(double dx, double dy);

  bool Held(int32_t key) const { return keys_.Held(key); }
  bool TakeHit(int32_t key) { return keys_.TakeHit(key); }

 private:
  PlacedKeys own_;
  PlacedKeys& keys_ = own_;
};
