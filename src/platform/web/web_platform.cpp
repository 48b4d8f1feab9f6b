// web_platform.cpp -- the browser backend on emscripten's HTML5 API and the page's 2D canvas.
#include "platform/web/web_platform.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "canvas/canvas.h"
#include "platform/input/game_input.h"
#include "platform/input/pad.h"
#include "platform/input/pointer_settle.h"
#include "platform/web/callback_ticks.h"
#include "platform/web/web_input.h"

// The page's side (program.mjs hands it over as Module.page; bridge.h lists these): it owns the
// canvas, its layout and the lines beside the picture. The picture's ImageData views the wasm memory, which never grows,
// so it is made once.
EM_JS(void, WebShowPicture, (const void* pixels, int width, int height), {
  if (!Module.picture) {
    Module.picture = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4), width, height);
  }
  Module.page.show(Module.picture);
});
EM_JS(int, WebPictureScale, (), { return Module.page.scale(); });
EM_JS(void, WebHidePointer, (), { Module.page.hidePointer(); });
EM_JS(void, WebLockChanged, (int locked), { Module.page.lockChanged(locked !== 0); });
EM_JS(void, WebEnded, (), { Module.page.ended(); });
EM_JS(void, WebPadUsed, (), { Module.page.padUsed(); });

struct WebState {
  int32_t answer = Answer::Cancel;
  int32_t clickX = 0;
  int32_t clickY = 0;
  GameInput input;
  WebKeyboard keyboard{input.keys};
  PointerState& pointer = input.pointer;
  PointerSettle settle;   // the browser's own motion as the page moves on the screen
  PadReading padReading;  // the pads as read at the last animation callback
  bool padPresent = false;
  bool locked = false;  // the pointer lock: mouse motion turns the view only under it
  bool closeRequested = false;
  CallbackTicks ticks;
  std::array<Rgba, Canvas::kWidth * Canvas::kHeight> picture{};
  bool stopped = false;

  // Motion in device pixels, as the mouse's under the lock: over the picture's whole scale.
  void Look(int32_t dx, int32_t dy) {
    pointer.TakeWarp();  // the warp is reported before newer motion, as where warps are honoured
    pointer.Moved(0, 0, dx, dy, WebPictureScale());
  }
};

namespace {

EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* e, void* user) {
  return static_cast<WebState*>(user)->keyboard.Down(e->key, e->code, e->repeat != 0) ? EM_TRUE : EM_FALSE;
}

EM_BOOL OnKeyUp(int, const EmscriptenKeyboardEvent* e, void* user) {
  return static_cast<WebState*>(user)->keyboard.Up(e->key, e->code) ? EM_TRUE : EM_FALSE;
}

// The window's own focus only: the window's listener also sees each element's focus and blur on
// their way down, such as the answer's button hidden after the click, which the browser blurs at
// its next rendering, at times after a key has gone down; it loses no key.
bool WindowsOwn(const EmscriptenFocusEvent* e) { return std::strcmp(e->nodeName, "#window") == 0; }

EM_BOOL OnBlur(int, const EmscriptenFocusEvent* e, void* user) {
  if (WindowsOwn(e)) static_cast<WebState*>(user)->input.FocusChanged(false);
  return EM_FALSE;
}

EM_BOOL OnFocus(int, const EmscriptenFocusEvent* e, void* user) {
  // No snapshot of the keyboard here: a key held into the focus shows as a repeat (OnKeyDown).
  if (WindowsOwn(e)) static_cast<WebState*>(user)->input.FocusChanged(true);
  return EM_FALSE;
}

EM_BOOL OnLockChange(int, const EmscriptenPointerlockChangeEvent* e, void* user) {
  auto& s = *static_cast<WebState*>(user);
  // Without the lock the pointer leaves the picture: the view stops turning until a click takes it again.
  s.locked = e->isActive != 0;
  WebLockChanged(e->isActive);
  return EM_FALSE;
}

}  // namespace

WebPlatform::WebPlatform(int32_t answer, int32_t clickX, int32_t clickY) : s_(std::make_unique<WebState>()) {
  s_->answer = answer;
  s_->clickX = clickX;
  s_->clickY = clickY;
  // The browser never moves the pointer for a page: the position is always our own, moved by
  // the mouse under the lock and by the look finger.
  s_->pointer.KeepOwn(true);
  s_->pointer.Follow(true);
  s_->input.FocusChanged(true);  // the page was clicked to start it
  EmscriptenPointerlockChangeEvent lock{};
  if (emscripten_get_pointerlock_status(&lock) == EMSCRIPTEN_RESULT_SUCCESS) s_->locked = lock.isActive != 0;

  WebState* s = s_.get();
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, s, EM_TRUE, OnKeyDown);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, s, EM_TRUE, OnKeyUp);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, s, EM_TRUE, OnBlur);
  emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, s, EM_TRUE, OnFocus);
  emscripten_set_pointerlockchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, s, EM_TRUE, OnLockChange);
}

WebPlatform::~WebPlatform() { Stop(); }

void WebPlatform::Stop() {
  if (s_->stopped) return;
  s_->stopped = true;
  emscripten_html5_remove_all_event_listeners();
  WebEnded();  // the page leaves full screen and the lock and says it ended
}

int32_t WebPlatform::FramesDue(double nowMs) { return s_->ticks.Due(nowMs); }

int64_t WebPlatform::DeadlinesPassed() const { return s_->ticks.Passed(); }

void WebPlatform::ShowPicture() {
  WebShowPicture(s_->picture.data(), Canvas::kWidth, Canvas::kHeight);
}

void WebPlatform::TouchStick(double dx, double dy) { s_->keyboard.StickPushed(dx, dy); }

void WebPlatform::ReadPads(bool connected) {
  s_->padPresent = false;
  s_->padReading = PadReading{};
  if (!connected || emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return;
  const int count = emscripten_get_num_gamepads();
  for (int i = 0; i < count; ++i) {
    EmscriptenGamepadEvent pad;
    if (emscripten_get_gamepad_status(i, &pad) != EMSCRIPTEN_RESULT_SUCCESS || !pad.connected) continue;
    // Another mapping's buttons and axes could be anywhere.
    if (std::strcmp(pad.mapping, StandardPad::kMapping) != 0) continue;
    s_->padPresent = true;
    // The buttons' element type is EM_BOOL (an int) in older emscriptens and bool in newer ones.
    std::array<int32_t, std::extent_v<decltype(pad.digitalButton)>> pressed{};
    const int32_t buttons = std::clamp<int32_t>(pad.numButtons, 0, static_cast<int32_t>(pressed.size()));
    std::copy(pad.digitalButton, pad.digitalButton + buttons, pressed.begin());
    s_->padReading = Merge(s_->padReading, StandardPadReading(pad.axis, pad.numAxes, pressed.data(), buttons));
  }
}

void WebPlatform::MouseMoved(double dx, double dy) {
  if (!s_->locked) return;  // without the lock the pointer is the page's, not the view's
  // The settle rule in CSS pixels, as the browser reports the page's moves; the whole report is
  // the browser's or none of it is.
  const auto cssX = static_cast<int32_t>(std::lround(dx));
  const auto cssY = static_cast<int32_t>(std::lround(dy));
  if (cssX != 0 || cssY != 0) {
    const Motion person = s_->settle.Take(cssX, cssY, static_cast<uint64_t>(emscripten_get_now()));
    if (person.dx == 0 && person.dy == 0) return;
  }
  const double ratio = emscripten_get_device_pixel_ratio();
  s_->Look(DevicePixels(dx, ratio), DevicePixels(dy, ratio));
}

void WebPlatform::PageMoved(double dx, double dy, double atMs) {
  s_->settle.Owe(static_cast<int32_t>(std::lround(dx)), static_cast<int32_t>(std::lround(dy)), static_cast<uint64_t>(atMs));
}

void WebPlatform::TouchLook(double fromX, double fromY, double toX, double toY) {
  const double ratio = emscripten_get_device_pixel_ratio();
  s_->Look(DevicePixels(toX, ratio) - DevicePixels(fromX, ratio), DevicePixels(toY, ratio) - DevicePixels(fromY, ratio));
}

void WebPlatform::RequestClose() { s_->closeRequested = true; }

bool WebPlatform::CloseRequested() { return s_->closeRequested; }

void WebPlatform::SetTitle(const char*) {}  // the page's title and its question's caption are the page's own

int32_t WebPlatform::Ask(const char*) { return s_->answer; }  // the page asked before the start

bool WebPlatform::OpenDisplay(const DisplayRequest& request) {
  // The page made the canvas, and full screen in the click if it was asked: that it is refused
  // only moves the picture back onto the page, as the desktop falls back to a window.
  // Full screen starts with the pointer in the middle; a window, where the answer was clicked.
  if (request.depth != 0) s_->pointer.Warp(request.width / 2, request.height / 2);
  else s_->pointer.Warp(s_->clickX, s_->clickY);
  s_->pointer.TakeWarp();
  return true;
}

void WebPlatform::HidePointer() { WebHidePointer(); }

void WebPlatform::Present(const Canvas& canvas) {
  // The back buffer carries no alpha of its own; the page's canvas would show it transparent.
  const Rgba* from = canvas.Pixels();
  for (size_t i = 0; i < s_->picture.size(); ++i) s_->picture[i] = from[i] | 0xFF000000u;
}

bool WebPlatform::KeyHeld(int32_t key) { return s_->input.Held(key); }

bool WebPlatform::KeyHit(int32_t key) { return s_->input.TakeHit(key); }

int32_t WebPlatform::PointerX() {
  s_->pointer.TakeWarp();
  return s_->pointer.X();
}

int32_t WebPlatform::PointerY() {
  s_->pointer.TakeWarp();
  return s_->pointer.Y();
}

void WebPlatform::WarpPointer(int32_t x, int32_t y) { s_->pointer.Warp(x, y); }

int32_t WebPlatform::Millis() { return static_cast<int32_t>(static_cast<int64_t>(s_->ticks.TickMs(emscripten_get_now()))); }

void WebPlatform::StartTimer(int32_t periodMs) { s_->ticks.Start(emscripten_get_now(), periodMs); }

void WebPlatform::WaitTick() {
  s_->ticks.TakeTick();
  // The pads as the callback read them, at this frame's own tick: the right stick turns by the
  // ticks' time, however the callbacks come.
  const auto tickMs = static_cast<uint64_t>(s_->ticks.TickMs(emscripten_get_now()));
  // While a pad is used the page hides the touch controls, until the next touch: the page keeps
  // that, told at each tick the pad is used.
  if (s_->input.PadsRead(s_->padPresent ? &s_->padReading : nullptr, tickMs)) WebPadUsed();
}
