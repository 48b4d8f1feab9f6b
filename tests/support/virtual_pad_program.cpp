// virtual_pad_program.cpp -- the program as shipped, with a virtual game pad that a test drives
// through a file (the real-window tiers' pad) and a hold before the display opens. Built for the
// tests alone; the program takes no such thing.
//
// VESTIGON_VIRTUAL_PAD names the file. Once a tick, before the tick's wait, it is read: one line
//   ATTACHED LEFTX LEFTY RIGHTX RIGHTY BUTTONS
// ATTACHED 1 plugs the pad in (0 pulls it out), the axes are SDL's (-32768 to 32767, y down) and
// BUTTONS is a mask of SDL's game controller buttons (1 << SDL_CONTROLLER_BUTTON_...). A file
// missing or not yet whole changes nothing.
//
// VESTIGON_HOLD_BEFORE_DISPLAY names another file. Once the question is answered, its box gone,
// the program makes that file and waits while it is there before it opens the display: a test
// that sees the file knows the program is at that moment, not merely near it, and can press a key
// there; removing the file lets the program go on.
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

#include "app/program.h"
#include "platform/random.h"
#include "platform/sdl/lifetime.h"
#include "platform/sdl/sdl_platform.h"

namespace {

struct PadState {
  int attached = 0;
  int axes[4] = {};
  unsigned long buttons = 0;
};

// A controller of SDL's own layout: button i of the virtual joystick is SDL's button i.
constexpr int kButtons = SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1;
constexpr int kAxes = SDL_CONTROLLER_AXIS_MAX;
constexpr const char* kMapping =
    ",Vestigon test pad,a:b0,b:b1,x:b2,y:b3,back:b4,guide:b5,start:b6,leftstick:b7,rightstick:b8,"
    "leftshoulder:b9,rightshoulder:b10,dpup:b11,dpdown:b12,dpleft:b13,dpright:b14,leftx:a0,lefty:a1,"
    "rightx:a2,righty:a3,lefttrigger:a4,righttrigger:a5,";

class PadFromFile : public Clock {
 public:
  PadFromFile(Clock& clock, const char* path) : clock_(clock), path_(path != nullptr ? path : "") {}
  ~PadFromFile() override { Detach(); }
  PadFromFile(const PadFromFile&) = delete;
  PadFromFile& operator=(const PadFromFile&) = delete;

  int32_t Millis() override { return clock_.Millis(); }
  void StartTimer(int32_t periodMs) override { clock_.StartTimer(periodMs); }
  void WaitTick() override {
    Apply();
    clock_.WaitTick();
  }

 private:
  void Apply() {
    PadState want;
    if (!Read(want)) return;
    if (want.attached == 0) {
      Detach();
      return;
    }
    if (joystick_ == nullptr && !Attach()) return;
    for (int i = 0; i < 4; ++i) SDL_JoystickSetVirtualAxis(joystick_, i, static_cast<Sint16>(want.axes[i]));
    for (int i = 0; i < kButtons; ++i) {
      SDL_JoystickSetVirtualButton(joystick_, i, (want.buttons >> i) & 1u ? SDL_PRESSED : SDL_RELEASED);
    }
  }

  bool Read(PadState& s) const {
    if (path_.empty()) return false;
    std::FILE* f = std::fopen(path_.c_str(), "r");
    if (f == nullptr) return false;
    const int n = std::fscanf(f, "%d %d %d %d %d %lu", &s.attached, &s.axes[0], &s.axes[1], &s.axes[2], &s.axes[3],
                              &s.buttons);
    std::fclose(f);
    return n == 6;
  }

  bool Attach() {
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, kAxes, kButtons, 0);
    if (index < 0) {
      std::fprintf(stderr, "virtual pad: cannot attach: %s\n", SDL_GetError());
      return false;
    }
    char guid[64];
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
    if (SDL_GameControllerAddMapping((std::string(guid) + kMapping).c_str()) < 0) {
      std::fprintf(stderr, "virtual pad: no mapping: %s\n", SDL_GetError());
    }
    joystick_ = SDL_JoystickOpen(index);
    if (joystick_ == nullptr) std::fprintf(stderr, "virtual pad: cannot open: %s\n", SDL_GetError());
    return joystick_ != nullptr;
  }

  void Detach() {
    if (joystick_ == nullptr) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }
  }

  Clock& clock_;
  std::string path_;
  SDL_Joystick* joystick_ = nullptr;
};

class HoldBeforeDisplay : public Shell {
 public:
  HoldBeforeDisplay(Shell& shell, const char* path) : shell_(shell), path_(path != nullptr ? path : "") {}

  void SetTitle(const char* title) override { shell_.SetTitle(title); }
  int32_t Ask(const char* question) override { return shell_.Ask(question); }
  bool OpenDisplay(const DisplayRequest& request) override {
    Hold();
    return shell_.OpenDisplay(request);
  }
  void HidePointer() override { shell_.HidePointer(); }
  void Present(const Canvas& canvas) override { shell_.Present(canvas); }

 private:
  void Hold() const {
    if (path_.empty()) return;
    std::FILE* made = std::fopen(path_.c_str(), "w");
    if (made == nullptr) {
      std::fprintf(stderr, "hold: cannot make %s\n", path_.c_str());
      return;
    }
    std::fclose(made);
    // No window is open yet: there are no events to take in meanwhile.
    while (std::FILE* f = std::fopen(path_.c_str(), "r")) {
      std::fclose(f);
      SDL_Delay(5);
    }
  }

  Shell& shell_;
  std::string path_;
};

}  // namespace

int main(int, char**) {
  OpenClosedStandardStreams();
  SdlPlatform sdl;
  if (!sdl.Started()) return 1;
  PadFromFile pad(sdl, SDL_getenv("VESTIGON_VIRTUAL_PAD"));
  HoldBeforeDisplay shell(sdl, SDL_getenv("VESTIGON_HOLD_BEFORE_DISPLAY"));
  Platform platform{shell, sdl, pad};
  Random random(static_cast<uint32_t>(std::time(nullptr)));
  return RunProgram(platform, random);
}
