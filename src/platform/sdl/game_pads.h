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

  // Starts SDL's game controllers; where they cannot start the program runs without pads.
  // SDL then reports the pads already plugged in as added.
  void Start();
  // A pad added or removed. True when one was removed: what it held is let go at once.
  bool Handle(const SDL_Event& event);
  // All open pads as one; false when there is none.
  bool Read(PadReading& reading) const;
  void Close();

 private:
  std::vector<SDL_GameController*> open_;
};
