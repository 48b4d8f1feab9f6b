// sdl_pad_devices.h -- SDL's game controllers as GamePads' devices.
#pragma once

#include "platform/sdl/game_pads.h"

// SDL pumps the pads' subsystem in every event pump unless told not to (startup.cpp tells it):
// here it is brought up to date once a tick, by GamePads::Read.
class SdlPadDevices : public PadDevices {
 public:
  int32_t Open(int32_t deviceIndex) override;
  void Close(int32_t id) override;
  void Update() override;
  PadReading Read(int32_t id) override;
};
