// web_platform.h -- the browser backend: the page's question, the canvas, keys and pointer lock.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/platform.h"

struct WebState;

// The browser's animation callback drives the loop (src/web_main.cpp), so WaitTick returns at once: a
// frame runs only when a tick is due. The page asks the question before the program starts and
// hands over the answer and where the click was.
class WebPlatform : public Shell, public Input, public Clock {
 public:
  // `clickX`, `clickY`: the click on the answer, in picture pixels, clamped to the picture.
  WebPlatform(int32_t answer, int32_t clickX, int32_t clickY);
  ~WebPlatform() override;
  WebPlatform(const WebPlatform&) = delete;
  WebPlatform& operator=(const WebPlatform&) = delete;

  Platform platform() { return Platform{*this, *this, *this}; }

  // Frames due at an animation callback at `nowMs`, by the tick rule.
  int32_t FramesDue(double nowMs);
  // Deadlines passed up to the last callback, counting the one at the start.
  int64_t DeadlinesPassed() const;
  // Puts the last presented picture on the canvas, once a callback.
  void ShowPicture();
  // Lets go of the browser's events, full screen and the pointer lock once the program ends.
  void Stop();

  // The page's touch controls. The stick is pushed (dx, dy) CSS pixels from where the thumb
  // landed; the look finger's move from one place to another, in CSS pixels, is
  // pointer motion in device pixels, as the mouse's under the lock; the close button asks to
  // end, as the desktop's close box.
  void TouchStick(double dx, double dy);
  // The browser's gamepads, read once an animation callback while one is `connected` (the page's
  // gamepad events say); the frames it runs take them in.
  void ReadPads(bool connected);
  // The mouse's motion under the pointer lock, movementX/Y in CSS pixels as the page reads them:
  // emscripten's own mouse event makes up motion from stale screen coordinates where a
  // movement is 0 (WebKit under the lock). Motion that pays a move PageMoved owes turns nothing.
  void MouseMoved(double dx, double dy);
  // The page's area moved on the screen by (dx, dy) CSS pixels at `atMs` (emscripten_get_now's
  // clock), or the lock put the pointer elsewhere: the browser reports that move as mouse
  // motion of its own, some time later, and it turns nothing.
  void PageMoved(double dx, double dy, double atMs);
  void TouchLook(double fromX, double fromY, double toX, double toY);
  void RequestClose();

  // Shell
  void SetTitle(const char* title) override;
  int32_t Ask(const char* question) override;
  bool OpenDisplay(const DisplayRequest& request) override;
  void HidePointer() override;
  void Present(const Canvas& canvas) override;

  // Input
  bool KeyHeld(int32_t key) override;
  bool KeyHit(int32_t key) override;
  bool CloseRequested() override;
  int32_t PointerX() override;
  int32_t PointerY() override;
  void WarpPointer(int32_t x, int32_t y) override;

  // Clock
  int32_t Millis() override;
  void StartTimer(int32_t periodMs) override;
  // The frame's tick: its time is what Millis reads from now on.
  void WaitTick() override;

 private:
  std::unique_ptr<WebState> s_;
};
