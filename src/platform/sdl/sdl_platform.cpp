// sdl_platform.cpp -- the desktop backend on SDL2: routes SDL's events to the rooms that keep the state.
#include "platform/sdl/sdl_platform.h"

#include <SDL.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "canvas/canvas.h"
#include "platform/input/key_places.h"
#include "platform/input/pad.h"
#include "platform/input/pointer_state.h"
#include "platform/sdl/display.h"
#include "platform/sdl/failure.h"
#include "platform/sdl/game_pads.h"
#include "platform/sdl/keys.h"
#include "platform/sdl/lifetime.h"
#include "platform/sdl/lost_display.h"
#include "platform/sdl/presenter.h"
#include "platform/sdl/presenter_choice.h"
#include "platform/sdl/question.h"
#include "platform/sdl/startup.h"
#include "platform/sdl/system.h"

namespace {

// Alt+Enter (either Enter) or F11, as players know them from other games and the browser.
bool TogglesFullScreen(SDL_Keycode key, uint16_t mod) {
  return key == SDLK_F11 || ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && (mod & KMOD_ALT) != 0);
}

}  // namespace

struct SdlState {
  bool started = false;
  bool onX11 = false;
  bool hasSurface = false;  // the driver gives a window a surface of its own
  std::optional<PresenterKind> askedPresenter;  // SDL_FRAMEBUFFER_ACCELERATION, read once
  std::string title;
  Display display;
  std::unique_ptr<Presenter> presenter;  // while a display is open
  PlacedKeys keyboard;
  FocusKeymap focusKeymap;
  PointerState pointer;
  GamePads pads;
  Pad pad;
  bool relativeRefusedSaid = false;
  bool closeRequested = false;
  bool toggleAsked = false;  // Alt+Enter or F11, acted on once the pending events are in
  bool hadFocus = false;     // before, the pointer is where the person left it and nothing is put back
  bool focused = false;      // as the reports handled so far tell; SDL's own flag may be newer
  // The pointer to go back to where the mouse look expects it (display pixels, as it was when the
  // window changed or lost the focus), once the window has the focus.
  bool putBack = false;
  int32_t putBackX = 0;
  int32_t putBackY = 0;
  bool crossing = false;  // the next motion report is a crossing's
  uint64_t ownHeldUntilMs = 0;  // our own pointer takes no motion until then
  WaylandLostDisplay lostWayland;
  DeadlineTicker ticker;
};

SdlPlatform::SdlPlatform() : s_(std::make_unique<SdlState>()) {
  CatchEndSignals();  // all four alike, from here on; SDL's own would cover only two
  ReportBrokenPipesAsErrors();
  SetErrorPolicy();  // before SDL's video keeps the handler it finds, to put back at its end
  if (!StartVideo()) return;
  s_->onX11 = OnX11();
  s_->hasSurface = HasNativeWindowSurface(SDL_GetCurrentVideoDriver());
  s_->askedPresenter = AskedPresenter(SDL_getenv("SDL_FRAMEBUFFER_ACCELERATION"));
  if (s_->onX11) EndOnLostDisplay();  // after SDL's video driver has set its own
  WatchFocus();  // for the keyboard at the moment of the focus
  s_->started = true;
}

bool SdlPlatform::Started() const { return s_->started; }

SdlPlatform::~SdlPlatform() {
  s_->presenter.reset();
  s_->display.Close();
  s_->pads.Close();
  SDL_Quit();  // also restores the desktop's display mode after full screen
  s_->display.DismissGuardian();  // it finds the mode restored and ends
}

void SdlPlatform::SetTitle(const char* title) {
  s_->title = title ? title : "";  // the caller's text need not outlive the call
  if (s_->display.Window()) SDL_SetWindowTitle(s_->display.Window(), s_->title.c_str());
}

int32_t SdlPlatform::Ask(const char* question) { return AskInBox(s_->title.c_str(), question); }

bool SdlPlatform::OpenDisplay(const DisplayRequest& request) {
  if (!s_->started) return false;
  // Where a window's pixel format is fixed once it is made, the presenter is chosen before it.
  const bool openGl = !PixelFormatFixedAtCreation() || OpenGlChosenBeforeWindow(s_->hasSurface, s_->askedPresenter);
  if (!s_->display.Open(request, s_->title.c_str(), s_->onX11, openGl)) return false;
  SDL_Window* window = s_->display.Window();
  s_->presenter = MakePresenter(window, s_->hasSurface, s_->askedPresenter);
  if (!s_->presenter) {
    SayFailure(std::string("vestigon: cannot draw in the window: ") + SDL_GetError());
    s_->display.Close();
    return false;
  }
  if (!s_->display.FullScreenRefusal().empty()) {
    std::fprintf(stderr, "vestigon: full screen refused (%s); continuing in a window\n",
                 s_->display.FullScreenRefusal().c_str());
  }
  NoteOwnWindow(window);
  s_->pointer.KeepOwn(s_->display.WarpsIgnored());
  s_->lostWayland.Watch(window);
  if (request.depth != 0) WarpInWindow(request.width / 2, request.height / 2);
  // Keys already down now are no presses of ours, also before SDL reports the focus.
  KeySet down{};
  KeysDownNow(window, down);
  s_->keyboard.KeysDown(down);
  return true;
}

void SdlPlatform::HidePointer() { SDL_ShowCursor(SDL_DISABLE); }

void SdlPlatform::Present(const Canvas& canvas) {
  if (s_->presenter) s_->presenter->Present(canvas);
}

void SdlPlatform::FocusChanged(bool gained) {
  if (!gained) {
    s_->keyboard.FocusLost();
    s_->pad.Release();  // the pad is the person's while the window has no focus, as the keys are
  } else if (s_->keyboard.FocusGained()) {
    KeySet down{};
    KeysDownNow(s_->display.Window(), down);
    s_->keyboard.KeysDown(down);
  }
  // Away, the pointer is the person's and turns nothing; back, it is taken where it was left.
  s_->pointer.Away(!gained);
  if (!gained) AskPutBack();
  s_->hadFocus = s_->hadFocus || gained;
  s_->focused = gained;
  if (!s_->pointer.Own()) return;
  // Relative mode takes the pointer away from the desktop: only while the display has the focus.
  // Where it is refused (no relative-pointer protocol, some virtual machines and remote viewers)
  // our pointer still adds up the motion, but the system's moves freely and stops at the edges.
  s_->pointer.Follow(gained);
  if (SDL_SetRelativeMouseMode(gained ? SDL_TRUE : SDL_FALSE) != 0 && gained && !s_->relativeRefusedSaid) {
    s_->relativeRefusedSaid = true;
    std::fprintf(stderr, "vestigon: the pointer cannot be held (%s); mouse look stops at the screen's edge\n",
                 SDL_GetError());
  }
}

void SdlPlatform::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      s_->closeRequested = true;
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) s_->closeRequested = true;
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) FocusChanged(true);
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) FocusChanged(false);
      if (s_->presenter && (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                            event.window.event == SDL_WINDOWEVENT_RESTORED)) {
        s_->presenter->WindowChanged();
      }
      // The picture moved under the pointer: where the pointer rests is another display pixel now.
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        AskPutBack();
        HoldOwnPointer();
        if (s_->presenter) s_->presenter->Resized(event.window.data1, event.window.data2);
      }
      break;
    case SDL_KEYDOWN:
      if (event.key.repeat == 0 && TogglesFullScreen(event.key.keysym.sym, event.key.keysym.mod)) {
        s_->toggleAsked = true;
      }
      s_->keyboard.Down(PlaceOf(event.key.keysym.scancode), GameKeyOf(event.key.keysym.scancode, event.key.keysym.sym),
                        event.key.repeat != 0, event.key.windowID != 0);
      break;
    case SDL_KEYUP:
      s_->keyboard.Up(PlaceOf(event.key.keysym.scancode), GameKeyOf(event.key.keysym.scancode, event.key.keysym.sym));
      break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
      if (s_->pads.Handle(event)) s_->pad.Release();  // a pad pulled out walks no further
      break;
    case SDL_SYSWMEVENT: {
      // Taken at once: key releases reported before SDL's late focus report clear it key by key.
      KeySet down{};
      if (s_->focusKeymap.Take(*event.syswm.msg, down)) s_->keyboard.SnapshotAtFocus(down);
      if (const int32_t key = KeyAlreadyDown(*event.syswm.msg); key >= 0) s_->keyboard.AlreadyDown(key);
      if (PointerCrossed(*event.syswm.msg) && s_->focused) s_->crossing = true;
      break;
    }
    case SDL_MOUSEMOTION: {  // xrel and yrel in window pixels
      if (std::exchange(s_->crossing, false)) break;
      if (s_->pointer.Own() && SDL_GetTicks64() < s_->ownHeldUntilMs) break;
      int32_t x = event.motion.x;
      int32_t y = event.motion.y;
      int32_t scale = 1;
      if (s_->presenter) {
        s_->presenter->ToDisplay(x, y);
        if (s_->pointer.Own()) scale = s_->presenter->Mapping().scale;
      }
      s_->pointer.Moved(x, y, event.motion.xrel, event.motion.yrel, scale);
      break;
    }
    default:
      break;
  }
}

void SdlPlatform::ProcessEvents() {
  s_->pointer.TakeWarp();  // reported like the movement a warp causes elsewhere, before newer motion
  SDL_Event event;
  while (SDL_PollEvent(&event)) Handle(event);
  s_->crossing = false;  // SDL queues a crossing's motion right after it, or none
  if (s_->toggleAsked) {
    ToggleFullScreen();
    while (SDL_PollEvent(&event)) Handle(event);  // the switch's own: size, exposure, focus
    s_->crossing = false;
  }
  if (s_->putBack) PutPointerBack();
  s_->lostWayland.EndIfLost();
  s_->ticker.TakeIn(SDL_GetTicks64());
  if (TakeEndSignal()) s_->closeRequested = true;  // SIGTERM, SIGINT (Ctrl+C), SIGHUP, SIGQUIT
}

bool SdlPlatform::KeyHeld(int32_t key) {
  ProcessEvents();
  return s_->keyboard.Held(key) || s_->pad.Holds(key);
}

bool SdlPlatform::KeyHit(int32_t key) {
  ProcessEvents();
  const bool padEnds = key == Keys::Escape && s_->pad.TakeEnd();  // Back held ends as Escape does
  return s_->keyboard.TakeHit(key) || padEnds;
}

bool SdlPlatform::CloseRequested() {
  ProcessEvents();
  const bool requested = s_->closeRequested;
  s_->closeRequested = false;
  return requested;
}

int32_t SdlPlatform::PointerX() {
  ProcessEvents();
  return s_->pointer.X();
}

int32_t SdlPlatform::PointerY() {
  ProcessEvents();
  return s_->pointer.Y();
}

void SdlPlatform::WarpPointer(int32_t x, int32_t y) {
  s_->pointer.EndNudge();
  // Without the input focus the pointer belongs to whatever the person is using.
  if (!s_->presenter || !s_->display.HasInputFocus()) return;
  WarpInWindow(x, y);
}

void SdlPlatform::ToggleFullScreen() {
  s_->toggleAsked = false;
  if (!s_->presenter) return;
  AskPutBack();
  s_->display.ToggleFullScreen();
  // SDL moves the pointer itself on the way (to where it was, in the window as it is then): no
  // move of the person's either.
  SDL_PumpEvents();
  SDL_FlushEvent(SDL_MOUSEMOTION);
  HoldOwnPointer();
  s_->presenter->WindowChanged();
}

// A compositor tells a window where a held pointer lies in it again once the window has its new
// size, which SDL 2 reports as a move (from where it last saw the pointer): no move of the
// person's. The report comes a frame or two after the size.
void SdlPlatform::HoldOwnPointer() {
  constexpr uint64_t kSettleMs = 250;
  s_->ownHeldUntilMs = SDL_GetTicks64() + kSettleMs;
}

void SdlPlatform::AskPutBack() {
  if (s_->putBack || !s_->hadFocus) return;  // the first place counts
  s_->putBack = true;
  s_->putBackX = s_->pointer.NextX();
  s_->putBackY = s_->pointer.NextY();
}

void SdlPlatform::PutPointerBack() {
  if (!s_->presenter || !s_->display.HasInputFocus()) return;  // again when the focus comes
  s_->putBack = false;
  WarpInWindow(s_->putBackX, s_->putBackY);
  // Also over the reports of the change read since: the mouse look reads this place next.
  s_->pointer.Warp(s_->putBackX, s_->putBackY);
}

void SdlPlatform::WarpInWindow(int32_t x, int32_t y) {
  if (s_->pointer.Own()) {
    s_->pointer.Warp(x, y);
    return;
  }
  const Placement place = s_->presenter->Mapping();
  const int32_t px = CanvasToPicture(x, place.x, place.scale);
  const int32_t py = CanvasToPicture(y, place.y, place.scale);
  if (PlainWarps()) {
    int left = 0;
    int top = 0;
    SDL_GetWindowPosition(s_->display.Window(), &left, &top);  // the client area's corner
    SDL_WarpMouseGlobal(left + px, top + py);
    // The system reports the move later, or not at all where the cursor was there already: the
    // position is the warp's until then, as after SDL's own warp.
    s_->pointer.Warp(x, y);
  } else {
    SDL_WarpMouseInWindow(s_->display.Window(), px, py);
  }
}

int32_t SdlPlatform::Millis() { return static_cast<int32_t>(SDL_GetTicks()); }

void SdlPlatform::StartTimer(int32_t periodMs) {
  if (s_->started && periodMs > 0) s_->ticker.Start(SDL_GetTicks64(), static_cast<uint64_t>(periodMs));
}

void SdlPlatform::WaitTick() {
  s_->ticker.Wait(*this);
  ReadPads();
}

// Once a tick, so that the right stick turns by the time between ticks.
void SdlPlatform::ReadPads() {
  PadReading reading;
  if (!s_->focused || !s_->pads.Read(reading)) {
    s_->pad.Release();
    return;
  }
  s_->pad.Read(reading, SDL_GetTicks64());
  s_->pointer.Nudge(s_->pad.TakeMotionX(), s_->pad.TakeMotionY());
}

uint64_t SdlPlatform::NowMs() { return SDL_GetTicks64(); }

bool SdlPlatform::WaitForEvent(uint64_t dueMs) {
  const uint64_t now = SDL_GetTicks64();
  const int timeoutMs = now < dueMs ? static_cast<int>(dueMs - now) : 0;
  // On X11 we wait on the connection and ProcessEvents takes what came (see WaitForInput).
  const int waited = WaitForInput(s_->display.Window(), timeoutMs);
  if (waited >= 0) return waited > 0;
  SDL_Event event;
  if (!SDL_WaitEventTimeout(&event, timeoutMs)) return false;
  Handle(event);
  return true;
}
