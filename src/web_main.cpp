// web_main.cpp -- the browser program: the page starts it with the answer, animation callbacks run it.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cstdint>
#include <ctime>
#include <memory>

#include "app/program.h"
#include "platform/random.h"
#include "platform/web/bridge.h"
#include "platform/web/web_platform.h"

namespace {

struct Run {
  WebPlatform web;
  Platform platform = web.platform();
  Random random;
  std::unique_ptr<Game> game;
  Run(int32_t answer, int32_t x, int32_t y)
      : web(answer, x, y), random(static_cast<uint32_t>(std::time(nullptr))) {}
};

Run* run = nullptr;  // one program a page; it lives until the page goes
int64_t framesRun = 0;
bool padsConnected = false;  // as the page's gamepad events say: none, no reading

// Runs the frames whose ticks fell due and shows the last picture once.
bool RunDueFrames() {
  const int32_t frames = run->web.FramesDue(emscripten_get_now());
  if (frames > 0) run->web.ReadPads(padsConnected);  // once a callback, for its frames
  for (int32_t i = 0; i < frames; ++i) {
    ++framesRun;
    if (!RunFrame(*run->game, run->platform)) {
      run->web.Stop();
      return false;
    }
  }
  if (frames > 0) run->web.ShowPicture();
  return true;
}

EM_BOOL OnAnimationFrame(double, void*) { return RunDueFrames() ? EM_TRUE : EM_FALSE; }

}  // namespace

// The calls the page makes (declared in bridge.h, which the export list is made from).

// In the click on the question's answer: 0 while running, else the exit code.
extern "C" EMSCRIPTEN_KEEPALIVE int vestigon_start(int answer, int clickX, int clickY) {
  if (run != nullptr) return 1;
  run = new Run(answer, clickX, clickY);
  int exitCode = 0;
  run->game = StartUp(run->platform, run->random, exitCode);  // the answer is the page's
  if (!run->game) {
    run->web.Stop();
    return exitCode;
  }
  // Deadline 0 is now: the first frame is drawn at once, as on the desktop.
  if (!RunDueFrames()) return 0;
  emscripten_request_animation_frame_loop(OnAnimationFrame, nullptr);
  return 0;
}

namespace {
// The program to hand a call to: none once it has ended or before it starts.
WebPlatform* Running() { return run != nullptr && run->game ? &run->web : nullptr; }
}  // namespace

// The page's touch controls (touch.mjs), the mouse under the lock and the page's own moves on the
// screen (motion.mjs), its game pads coming and going, its close button.
extern "C" EMSCRIPTEN_KEEPALIVE void vestigon_touch_stick(double dx, double dy) {
  if (WebPlatform* web = Running()) web->TouchStick(dx, dy);
}
extern "C" EMSCRIPTEN_KEEPALIVE void vestigon_touch_look(double fromX, double fromY, double toX, double toY) {
  if (WebPlatform* web = Running()) web->TouchLook(fromX, fromY, toX, toY);
}
extern "C" EMSCRIPTEN_KEEPALIVE void vestigon_mouse_move(double dx, double dy) {
  if (WebPlatform* web = Running()) web->MouseMoved(dx, dy);
}
extern "C" EMSCRIPTEN_KEEPALIVE void vestigon_pointer_moved_by_page(double dx, double dy, double atMs) {
  if (WebPlatform* web = Running()) web->PageMoved(dx, dy, atMs);
}
// Before the start too: the first frame reads the pads already connected.
extern "C" EMSCRIPTEN_KEEPALIVE void vestigon_pads_connected(int connected) { padsConnected = connected != 0; }
extern "C" EMSCRIPTEN_KEEPALIVE void vestigon_close() {
  if (WebPlatform* web = Running()) web->RequestClose();
}

// What the status line counts, and the deadlines passed: the tests and the benchmark compare them.
extern "C" EMSCRIPTEN_KEEPALIVE double vestigon_frames_run() { return static_cast<double>(framesRun); }
extern "C" EMSCRIPTEN_KEEPALIVE double vestigon_deadlines_passed() {
  return run != nullptr ? static_cast<double>(run->web.DeadlinesPassed()) : 0;
}

int main() { return 0; }  // the runtime stays up for the page's call
