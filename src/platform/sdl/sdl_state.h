// sdl_state.h -- what the desktop backend keeps: its rooms, shared by sdl_platform.cpp (the
// events and the queries) and sdl_shell.cpp (start, end and the display).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/input/game_input.h"
#include "platform/sdl/display.h"
#include "platform/sdl/game_pads.h"
#include "platform/sdl/keyboard.h"
#include "platform/sdl/lost_display.h"
#include "platform/sdl/pointer.h"
#include "platform/sdl/presenter.h"
#include "platform/sdl/presenter_choice.h"
#include "platform/sdl/sdl_pad_devices.h"
#include "platform/sdl/seat_watch.h"
#include "platform/sdl/tick_wait.h"

struct SdlState {
  explicit SdlState(TickWait::Sink& sink) : tick(sink) {}

  bool started = false;
  bool onX11 = false;
  bool hasSurface = false;  // the driver gives a window a surface of its own
  std::optional<PresenterKind> askedPresenter;  // SDL_FRAMEBUFFER_ACCELERATION, read once
  std::string title;
  Display display;
  std::unique_ptr<Presenter> presenter;  // while a display is open
  GameInput input;
  SdlKeyboard keyboard{input};
  SdlPointer pointer{input};
  SdlPadDevices padDevices;
  GamePads pads{padDevices};
  bool closeRequested = false;
  bool toggleAsked = false;  // Alt+Enter or F11, acted on once the pending events are in
  WaylandLostDisplay lostWayland;
  WaylandSeatWatch seat;
  TickWait tick;
};
