// platform.h -- what the game calls: display, question box, input, clock and timer.
#pragma once

#include <cstdint>

class Canvas;

// Virtual-key codes, as the game names its keys.
namespace Keys {
inline constexpr int32_t Escape = 27;
inline constexpr int32_t A = 65;
inline constexpr int32_t D = 68;
inline constexpr int32_t S = 83;
inline constexpr int32_t W = 87;
}  // namespace Keys

// Answers of the yes/no/cancel question.
namespace Answer {
inline constexpr int32_t Yes = 1;
inline constexpr int32_t No = 0;
inline constexpr int32_t Cancel = -1;
}  // namespace Answer

struct DisplayRequest {
  int32_t width = 320;
  int32_t height = 240;
  int32_t depth = 0;  // 0 opens a window; 32 asks for full screen
  int32_t refreshRate = 60;
};

// Window, question box and presentation.
class Shell {
 public:
  virtual ~Shell() = default;
  virtual void SetTitle(const char* title) = 0;
  // Modal yes/no/cancel box with the title as caption; Answer::Yes, No or Cancel.
  virtual int32_t Ask(const char* question) = 0;
  // False when no display could be opened; the backend has said why on stderr.
  virtual bool OpenDisplay(const DisplayRequest& request) = 0;
  virtual void HidePointer() = 0;
  // Shows the finished back buffer; does not wait for the vertical retrace.
  virtual void Present(const Canvas& canvas) = 0;
};

// Polled input. On a backend that polls its window system, every query first processes all
// pending events; the browser's arrive between frames, each as it comes.
class Input {
 public:
  virtual ~Input() = default;
  virtual bool KeyHeld(int32_t key) = 0;
  // A press since the last call for this key; reading clears it.
  virtual bool KeyHit(int32_t key) = 0;
  // A close request since the last call; reading clears it.
  virtual bool CloseRequested() = 0;
  // Last pointer position reported for the display, (0, 0) until the first.
  virtual int32_t PointerX() = 0;
  virtual int32_t PointerY() = 0;
  // Moves the pointer; the resulting movement is reported like any other.
  virtual void WarpPointer(int32_t x, int32_t y) = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual int32_t Millis() = 0;
  virtual void StartTimer(int32_t periodMs) = 0;
  // Blocks, processing events, until at least one tick since the previous wait. A backend may
  // drive the loop itself instead, running a frame only when a tick is due (the browser's
  // animation callback): then it returns at once.
  virtual void WaitTick() = 0;
};

// The backend a program run uses; all three may be one object.
struct Platform {
  Shell& shell;
  Input& input;
  Clock& clock;
};
