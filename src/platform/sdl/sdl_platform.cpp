// sdl_platform.cpp -- the desktop backend on SDL2, presenting the canvas through OpenGL.
#include "platform/sdl/sdl_platform.h"

#include <SDL.h>

#include <array>
#include <cstdio>
#include <string>

#include "canvas/canvas.h"
#include "platform/sdl/keys.h"
#include "platform/sdl/lifetime.h"
#include "platform/sdl/wayland_lost_display.h"
#include "platform/sdl/window_icon.h"
#if defined(VESTIGON_HAVE_X11)
#include "platform/sdl/x11_keyboard.h"
#include "platform/sdl/x11_lost_display.h"
#include "platform/sdl/x11_xwayland.h"
#endif
#if defined(VESTIGON_HAVE_XRANDR)
#include "platform/sdl/mode_guardian.h"
#endif

struct SdlState {
  bool started = false;
  bool onX11 = false;
  const char* title = "";
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  std::array<bool, kKeyCodeCount> held{};
  std::array<bool, kKeyCodeCount> hit{};
  std::array<bool, kKeyCodeCount> downBeforeFocus{};  // down on the keyboard when the focus came
#if defined(VESTIGON_HAVE_X11)
  X11FocusKeymap focusKeymap;
  bool focusKeymapTaken = false;  // the server's snapshot at the focus, not yet matched by SDL's report
#endif
  bool closeRequested = false;
  int32_t pointerX = 0;
  int32_t pointerY = 0;
  // Where the window system does not honour warps (Wayland, Xwayland) the position is ours:
  // relative motion added up, set by a warp, and the warp reported as a movement.
  bool ownPointer = false;
  bool relative = false;  // SDL's relative mouse mode, held only while the display has the focus
  bool warpPending = false;
  int32_t warpX = 0;
  int32_t warpY = 0;
  int32_t restX = 0;  // window pixels of relative motion not yet a whole display pixel, 0 .. scale - 1
  int32_t restY = 0;
  WaylandLostDisplay lostWayland;
  // The tick: deadlines start + k * period on the main thread's own clock.
  uint64_t periodMs = 0;  // 0 until the timer starts
  uint64_t startMs = 0;
  uint64_t nextTick = 1;  // the first deadline not yet taken in
  uint64_t ticksTaken = 0;
  uint64_t ticksAtLastWait = 0;
#if defined(VESTIGON_HAVE_XRANDR)
  ModeGuardian guardian;
#endif
};

namespace {

constexpr const char* kProgram = "vestigon";
// The desktop entry's name: docks and task bars find the icon through the window's class.
constexpr const char* kAppId = VESTIGON_APP_ID;
// A window system briefly refuses connections under many concurrent ones (EAGAIN):
// this many more tries, this far apart, before giving up.
constexpr int kConnectRetries = 4;
constexpr Uint32 kConnectRetryMs = 50;

// Task bars show this icon also where no desktop entry is installed.
void SetWindowIcon(SDL_Window* window) {
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(kWindowIconRgba), kWindowIconSize,
                                                         kWindowIconSize, 32, kWindowIconSize * 4,
                                                         SDL_PIXELFORMAT_RGBA32);
  if (!icon) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

// The keys that are down on the keyboard right now, where the window system can tell (X11).
void KeysDownNow(SDL_Window* window, std::array<bool, kKeyCodeCount>& down) {
#if defined(VESTIGON_HAVE_X11)
  X11KeysDown(window, down);
#else
  (void)window;
  down.fill(false);
#endif
}

uint64_t Due(const SdlState& s, uint64_t tick) { return s.startMs + tick * s.periodMs; }

// Takes in the tick when a deadline has passed; missed deadlines are skipped, so one late
// frame never causes a burst of short ones.
void TakeInDeadline(SdlState& s) {
  if (s.periodMs == 0) return;
  const uint64_t now = SDL_GetTicks64();
  if (now < Due(s, s.nextTick)) return;
  while (Due(s, s.nextTick) <= now) ++s.nextTick;
  ++s.ticksTaken;
}

// Whether the window system leaves the pointer where it is when we warp it. Wayland does;
// Xwayland moves only its own X pointer, which the compositor's next motion puts back (it
// emulates a warp only for a hidden pointer). Xwayland names its outputs XWAYLAND<n>, and
// newer servers also announce an extension of that name.
bool WarpsIgnored(SDL_Window* window) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return false;
  if (SDL_strcmp(driver, "wayland") == 0) return true;
  if (SDL_strcmp(driver, "x11") != 0) return false;
  const char* output = SDL_GetDisplayName(SDL_GetWindowDisplayIndex(window));
  if (output && SDL_strncmp(output, "XWAYLAND", 8) == 0) return true;
#if defined(VESTIGON_HAVE_X11)
  return X11ServerIsXwayland(window);
#else
  return false;
#endif
}

// Window pixels of relative motion to whole display pixels at `scale`, rounded down; the
// remainder is carried in `rest`, so a move back undoes a move forth exactly.
int32_t WholeDisplayPixels(int32_t& rest, int32_t motion, int32_t scale) {
  const int32_t total = rest + motion;
  const int32_t whole = (total >= 0 ? total : total - (scale - 1)) / scale;
  rest = total - whole * scale;
  return whole;
}

const char* Setting(const char* name) {
  const char* value = SDL_getenv(name);
  return value && *value ? value : nullptr;
}

bool IsMode(const SDL_DisplayMode& mode, const DisplayRequest& request, bool withRate) {
  return mode.w == request.width && mode.h == request.height &&
         (!withRate || mode.refresh_rate == request.refreshRate);
}

// Shows the hidden `window` full screen in `mode`; false unless the mode really changed.
bool ShowInMode(SDL_Window* window, const DisplayRequest& request, const SDL_DisplayMode& mode) {
  if (SDL_SetWindowDisplayMode(window, &mode) != 0 || SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) != 0) {
    return false;
  }
  SDL_ShowWindow(window);  // the mode changes here
  SDL_PumpEvents();
  // SDL reports success even when the mode did not change: check what we got.
  SDL_DisplayMode current{};
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(window, &w, &h);
  return SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window), &current) == 0 &&
         IsMode(current, request, false) && w == request.width && h == request.height;
}

}  // namespace

SdlPlatform::SdlPlatform() : s_(std::make_unique<SdlState>()) {
  CatchEndSignals();  // all four alike, from here on; SDL's own would cover only two
  // Before SDL_Init: these are read when the video system and windows come up.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "1");
  // Relative motion in window pixels: converted to display pixels here, in whole numbers
  // (SDL's own scaling carries a fractional remainder, so a move back missed a pixel).
  SDL_SetHint(SDL_HINT_MOUSE_RELATIVE_SCALING, "0");
  // Read when the video system comes up; a class the user has set stays.
  SDL_setenv("SDL_VIDEO_X11_WMCLASS", kAppId, 0);
  SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", kAppId, 0);
  // One driver, chosen from the environment: were SDL to probe further drivers, their
  // libraries would print failures of their own, and with no window system at all it
  // would fall back to drawing into memory, which nobody sees.
  const char* chosen = Setting("SDL_VIDEODRIVER");
  const char* x11 = Setting("DISPLAY");
  const char* wayland = Setting("WAYLAND_DISPLAY");
  if (!chosen) {
    if (!x11 && !wayland) {
      std::fprintf(stderr, "%s: cannot open a display: neither DISPLAY nor WAYLAND_DISPLAY is set\n", kProgram);
      return;
    }
    // libwayland says this in a line of its own, before failing.
    if (!x11 && wayland[0] != '/' && !Setting("XDG_RUNTIME_DIR")) {
      std::fprintf(stderr, "%s: cannot open the display %s: XDG_RUNTIME_DIR is not set\n", kProgram, wayland);
      return;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, x11 ? "x11" : "wayland");
  }
  bool up = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
  for (int retry = 0; !up && retry < kConnectRetries; ++retry) {
    SDL_Delay(kConnectRetryMs);
    up = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
  }
  if (!up) {
    if (chosen) {
      std::fprintf(stderr, "%s: cannot open a display: %s\n", kProgram, SDL_GetError());
    } else {
      std::fprintf(stderr, "%s: cannot open the display %s\n", kProgram, x11 ? x11 : wayland);
    }
    return;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  s_->onX11 = driver && SDL_strcmp(driver, "x11") == 0;
#if defined(VESTIGON_HAVE_X11)
  if (s_->onX11) {
    X11EndOnLostDisplay();  // after SDL's video driver has set its own
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);  // for the keyboard at the moment of the focus
  }
#endif
  s_->started = true;
}

bool SdlPlatform::Started() const { return s_->started; }

SdlPlatform::~SdlPlatform() {
  CloseDisplay();
  SDL_Quit();  // also restores the desktop's display mode after full screen
#if defined(VESTIGON_HAVE_XRANDR)
  s_->guardian.Dismiss();  // it finds the mode restored and ends
#endif
}

void SdlPlatform::SetTitle(const char* title) {
  s_->title = title;
  if (s_->window) SDL_SetWindowTitle(s_->window, title);
}

int32_t SdlPlatform::Ask(const char* question) {
  const SDL_MessageBoxButtonData buttons[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, Answer::Yes, "Yes"},
      {0, Answer::No, "No"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, Answer::Cancel, "Cancel"},
  };
  SDL_MessageBoxData box{};
  box.flags = SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
  box.title = s_->title;
  box.message = question;
  box.numbuttons = 3;
  box.buttons = buttons;
  int pressed = Answer::Cancel;
  int shown = 0;
  {
    // SDL shows the box from a forked process and waits for it.
    const QuestionShown asking;
    if (!asking.Wanted()) return Answer::Cancel;
    shown = SDL_ShowMessageBox(&box, &pressed);
  }
  if (shown != 0) {
    std::fprintf(stderr, "%s: cannot show the question box (%s); continuing in a window\n", kProgram,
                 SDL_GetError());
    return Answer::No;
  }
  // Closing the box reports no button (-1), which is Cancel too.
  if (pressed == Answer::Yes || pressed == Answer::No) return pressed;
  return Answer::Cancel;
}

bool SdlPlatform::OpenDisplay(const DisplayRequest& request) {
  if (!s_->started) return false;
  // Double buffered, with no depth, stencil or alpha buffer (SDL asks for 16 bits of depth by default).
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);

  const bool fullScreen = request.depth != 0;
  bool open = false;
  std::string refused;  // why full screen failed, said only once a window has opened instead
  if (fullScreen) {
    open = OpenFullScreen(request);
    if (!open) refused = SDL_GetError();
  }
  if (!open) open = OpenWindow(request);
  // One line for one failure: where no window opens either, the window's reason covers it.
  if (!open) {
    std::fprintf(stderr, "%s: cannot open a %dx%d window: %s\n", kProgram, request.width, request.height,
                 SDL_GetError());
    return false;
  }
  SetWindowIcon(s_->window);
  if (!CreatePresenter()) {
    std::fprintf(stderr, "%s: cannot draw with OpenGL: %s\n", kProgram, SDL_GetError());
    CloseDisplay();
    return false;
  }
  if (!refused.empty()) {
    std::fprintf(stderr, "%s: full screen refused (%s); continuing in a window\n", kProgram, refused.c_str());
  }
  // Both buffers start black.
  for (int i = 0; i < 2; ++i) {
    SDL_RenderClear(s_->renderer);
    SDL_RenderPresent(s_->renderer);
  }
  s_->ownPointer = WarpsIgnored(s_->window);
  s_->lostWayland.Watch(s_->window);
  if (fullScreen) WarpInWindow(request.width / 2, request.height / 2);
  // Keys already down now are no presses of ours, also before SDL reports the focus.
  KeysDownNow(s_->window, s_->downBeforeFocus);
  return true;
}

bool SdlPlatform::OpenWindow(const DisplayRequest& request) {
  // SDL2 offers no way to drop the minimise box of a decorated window; it is not resizable.
  s_->window = SDL_CreateWindow(s_->title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, request.width,
                               request.height, SDL_WINDOW_OPENGL);
  return s_->window != nullptr;
}

// The requested mode, then the same without the refresh rate; where the display has
// no such mode (or SDL quietly set another), desktop full screen, scaled when presenting.
bool SdlPlatform::OpenFullScreen(const DisplayRequest& request) {
  SDL_DisplayMode mode{};
  bool found = false;
  for (const bool withRate : {true, false}) {
    const SDL_DisplayMode want{SDL_PIXELFORMAT_RGB888, request.width, request.height,
                               withRate ? request.refreshRate : 0, nullptr};
    // SDL answers with the closest mode, which may be quite another size.
    if (SDL_GetClosestDisplayMode(0, &want, &mode) && IsMode(mode, request, withRate)) {
      found = true;
      break;
    }
  }
  if (found) {
#if defined(VESTIGON_HAVE_XRANDR)
    // Before the first OpenGL window, while the process is still single-threaded.
    if (s_->onX11) s_->guardian.Start(Setting("DISPLAY"), request.width, request.height);
#endif
    s_->window = SDL_CreateWindow(s_->title, 0, 0, request.width, request.height,
                                 SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
    if (s_->window && ShowInMode(s_->window, request, mode)) return true;
    CloseDisplay();
  }

  // A borderless window the size of the screen, so it covers it also where no
  // window manager acts on the full-screen state.
  SDL_Rect bounds{0, 0, request.width, request.height};
  SDL_GetDisplayBounds(0, &bounds);
  s_->window = SDL_CreateWindow(s_->title, bounds.x, bounds.y, bounds.w, bounds.h,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
  if (!s_->window || SDL_SetWindowFullscreen(s_->window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return false;
  SDL_ShowWindow(s_->window);
  return true;
}

bool SdlPlatform::CreatePresenter() {
  s_->renderer = SDL_CreateRenderer(s_->window, -1, 0);
  if (!s_->renderer) return false;
  // Whole-number scaling, centred, black bars: SDL maps pointer events back to 320 x 240.
  if (SDL_RenderSetLogicalSize(s_->renderer, Canvas::kWidth, Canvas::kHeight) != 0 ||
      SDL_RenderSetIntegerScale(s_->renderer, SDL_TRUE) != 0) {
    return false;
  }
  SDL_GL_SetSwapInterval(0);
  SDL_SetRenderDrawColor(s_->renderer, 0, 0, 0, 255);
  // The canvas keeps R, G, B, A in memory order.
  s_->texture = SDL_CreateTexture(s_->renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, Canvas::kWidth,
                                 Canvas::kHeight);
  if (!s_->texture) return false;
  SDL_SetTextureBlendMode(s_->texture, SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(s_->texture, SDL_ScaleModeNearest);
  return true;
}

void SdlPlatform::CloseDisplay() {
  if (s_->texture) SDL_DestroyTexture(s_->texture);
  if (s_->renderer) SDL_DestroyRenderer(s_->renderer);
  if (s_->window) SDL_DestroyWindow(s_->window);
  s_->texture = nullptr;
  s_->renderer = nullptr;
  s_->window = nullptr;
}

void SdlPlatform::HidePointer() { SDL_ShowCursor(SDL_DISABLE); }

void SdlPlatform::Present(const Canvas& canvas) {
  if (!s_->renderer) return;
  SDL_UpdateTexture(s_->texture, nullptr, canvas.Pixels(), Canvas::kWidth * static_cast<int>(sizeof(Rgba)));
  SDL_RenderClear(s_->renderer);  // the bars around a scaled picture
  SDL_RenderCopy(s_->renderer, s_->texture, nullptr, nullptr);
  SDL_RenderPresent(s_->renderer);
}

void SdlPlatform::ReleaseKeys() { s_->held.fill(false); }

void SdlPlatform::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      s_->closeRequested = true;
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          s_->closeRequested = true;
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // Held keys are forgotten, presses are not: SDL reports the focus some 200 ms
          // late, and a key pressed in that time (window id 0) is a real press.
          ReleaseKeys();
          if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            // The keyboard as the focus came where the server said; read now, a key pressed
            // since the focus (and still down) would pass for one held since before it.
#if defined(VESTIGON_HAVE_X11)
            if (!s_->focusKeymapTaken) KeysDownNow(s_->window, s_->downBeforeFocus);
            s_->focusKeymapTaken = false;
#else
            KeysDownNow(s_->window, s_->downBeforeFocus);
#endif
          }
          // Relative mode takes the pointer away from the desktop: only while the display has the focus.
          if (s_->ownPointer) {
            s_->relative = event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
            SDL_SetRelativeMouseMode(s_->relative ? SDL_TRUE : SDL_FALSE);
          }
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const int32_t key = GameKeyOf(event.key.keysym.sym);
      if (key < 0) break;
      const auto k = static_cast<size_t>(key);
      if (event.type == SDL_KEYUP) {
        s_->held[k] = false;
        s_->downBeforeFocus[k] = false;
      } else {
        // Auto-repeat is no press. SDL takes the first repeat of a key held down since
        // before the focus for a new press: the keyboard, read at the focus, tells.
        if (!event.key.repeat && !s_->held[k] && !s_->downBeforeFocus[k]) s_->hit[k] = true;
        // SDL reports a focus some 200 ms late and drops one lost again within that time, so a
        // key pressed before the report (window id 0) would stay held with no change to clear it.
        s_->held[k] = event.key.windowID != 0;
      }
      break;
    }
#if defined(VESTIGON_HAVE_X11)
    case SDL_SYSWMEVENT:
      // Taken at once: key releases reported before SDL's late focus report clear it key by key.
      if (s_->focusKeymap.Take(*event.syswm.msg, s_->downBeforeFocus)) s_->focusKeymapTaken = true;
      break;
#endif
    case SDL_MOUSEMOTION:  // x and y already in 320 x 240 display coordinates; xrel and yrel in window pixels
      if (!s_->ownPointer) {
        s_->pointerX = event.motion.x;
        s_->pointerY = event.motion.y;
      } else if (s_->relative) {
        // Only motion counts: the window system's position knows nothing of our warps.
        float scale = 1.0f;
        SDL_RenderGetScale(s_->renderer, &scale, nullptr);  // a whole number
        const int32_t step = scale >= 1.0f ? static_cast<int32_t>(scale) : 1;
        s_->pointerX += WholeDisplayPixels(s_->restX, event.motion.xrel, step);
        s_->pointerY += WholeDisplayPixels(s_->restY, event.motion.yrel, step);
      }
      break;
    default:
      break;
  }
}

void SdlPlatform::ProcessEvents() {
  if (s_->warpPending) {  // reported like the movement a warp causes elsewhere, before newer motion
    s_->pointerX = s_->warpX;
    s_->pointerY = s_->warpY;
    s_->warpPending = false;
  }
  SDL_Event event;
  while (SDL_PollEvent(&event)) Handle(event);
  s_->lostWayland.EndIfLost();
  TakeInDeadline(*s_);
  if (TakeEndSignal()) s_->closeRequested = true;  // SIGTERM, SIGINT (Ctrl+C), SIGHUP, SIGQUIT
}

bool SdlPlatform::KeyHeld(int32_t key) {
  ProcessEvents();
  return key >= 0 && key < kKeyCodeCount && s_->held[static_cast<size_t>(key)];
}

bool SdlPlatform::KeyHit(int32_t key) {
  ProcessEvents();
  if (key < 0 || key >= kKeyCodeCount) return false;
  const bool hit = s_->hit[static_cast<size_t>(key)];
  s_->hit[static_cast<size_t>(key)] = false;
  return hit;
}

bool SdlPlatform::CloseRequested() {
  ProcessEvents();
  const bool requested = s_->closeRequested;
  s_->closeRequested = false;
  return requested;
}

int32_t SdlPlatform::PointerX() {
  ProcessEvents();
  return s_->pointerX;
}

int32_t SdlPlatform::PointerY() {
  ProcessEvents();
  return s_->pointerY;
}

void SdlPlatform::WarpPointer(int32_t x, int32_t y) {
  // Without the input focus the pointer belongs to whatever the person is using.
  if (!s_->renderer || !(SDL_GetWindowFlags(s_->window) & SDL_WINDOW_INPUT_FOCUS)) return;
  WarpInWindow(x, y);
}

void SdlPlatform::WarpInWindow(int32_t x, int32_t y) {
  if (s_->ownPointer) {
    s_->warpX = x;
    s_->warpY = y;
    s_->warpPending = true;
    return;
  }
  int wx = 0;
  int wy = 0;
  // SDL maps pointer events to the logical size, but not warps.
  SDL_RenderLogicalToWindow(s_->renderer, static_cast<float>(x), static_cast<float>(y), &wx, &wy);
  SDL_WarpMouseInWindow(s_->window, wx, wy);
}

int32_t SdlPlatform::Millis() { return static_cast<int32_t>(SDL_GetTicks()); }

void SdlPlatform::StartTimer(int32_t periodMs) {
  if (!s_->started || periodMs <= 0 || s_->periodMs != 0) return;
  s_->periodMs = static_cast<uint64_t>(periodMs);
  s_->startMs = SDL_GetTicks64();
  s_->nextTick = 1;
}

void SdlPlatform::WaitTick() {
  if (s_->periodMs == 0) {  // no timer: nothing would ever end the wait
    ProcessEvents();
    return;
  }
  // At least one new event or deadline first, even when a deadline already passed during
  // the frame (an input query took it in); then until a deadline has passed since the
  // previous wait. Any input meanwhile wakes the wait and is processed at once.
  bool fresh = false;
  do {
    const uint64_t now = SDL_GetTicks64();
    const uint64_t due = Due(*s_, s_->nextTick);
    SDL_Event event;
    if (now >= due) {
      fresh = true;  // a deadline not yet taken in
    } else if (SDL_WaitEventTimeout(&event, static_cast<int>(due - now))) {
      Handle(event);
      fresh = true;
    } else {
      fresh = fresh || SDL_GetTicks64() >= due;  // not woken early
    }
    ProcessEvents();
  } while (!fresh || s_->ticksTaken == s_->ticksAtLastWait);
  s_->ticksAtLastWait = s_->ticksTaken;
}
