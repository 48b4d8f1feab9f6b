// game_pads.h -- SDL's game controllers: every pad plugged in, at the start or later, read as one.
#pragma once

#include <SDL.h>

#include <vector>

#include "platform/input/pad.h"

class GamePads {
 public:
  GamePads() = default;
  ~GamePads() { Close(); }
  GamePads(const GamePads&) = delete;
  GamePads& operator=(const GamePads&) = delete;

  // A pad added or removed (SDL's game controllers are brought up with the video, StartVideo;
  // it reports the pads already plugged in as added). True when one was removed: what it held
  // is let go at once.
  bool Handle(const SDL_Event& event);
  // All open pads as one; false when there is none.
  bool Read(PadReading& reading) const;
  void Close();

 private:
  std::vector<SDL_GameController*> open_;
};
