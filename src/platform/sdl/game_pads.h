// game_pads.h -- every pad plugged in, at the start or later, read as one, once a tick. No SDL
// in it: SDL's game controllers come in through PadDevices (sdl_pad_devices.h), a test's too.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/input/pad.h"

// The pads' devices as GamePads asks them.
class PadDevices {
 public:
  virtual ~PadDevices() = default;
  // Opens the pad an added report names by `deviceIndex`: its id, or -1.
  virtual int32_t Open(int32_t deviceIndex) = 0;
  virtual void Close(int32_t id) = 0;
  // Brings the open pads' state up to date and looks for pads plugged in or pulled out, which
  // come as reports to Added and Removed.
  virtual void Update() = 0;
  virtual PadReading Read(int32_t id) = 0;
};

class GamePads {
 public:
  explicit GamePads(PadDevices& devices) : devices_(devices) {}
  ~GamePads() { Close(); }
  GamePads(const GamePads&) = delete;
  GamePads& operator=(const GamePads&) = delete;

  // A pad added (the pads already plugged in are reported so too) or removed. Removed is true
  // when it was one of ours: what it held is to be let go at once.
  void Added(int32_t deviceIndex);
  bool Removed(int32_t id);
  // Once a tick: the devices brought up to date, and all open pads as one; false (nothing read)
  // while none is plugged in.
  bool Read(PadReading& reading);
  void Close();

 private:
  PadDevices& devices_;
  std::vector<int32_t> open_;
};
