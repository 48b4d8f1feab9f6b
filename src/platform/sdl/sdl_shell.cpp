// sdl_shell.cpp -- the desktop backend's start and end, and the shell: the title, the question,
// the display and its presenter.
#include <SDL.h>

#include <cstdio>
#include <string>

#include "canvas/canvas.h"
#include "platform/sdl/failure.h"
#include "platform/sdl/lifetime.h"
#include "platform/sdl/question.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/sdl_state.h"
#include "platform/sdl/startup.h"
#include "platform/sdl/system.h"

SdlPlatform::SdlPlatform() : s_(std::make_unique<SdlState>(static_cast<TickWait::Sink&>(*this))) {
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
  s_->pointer.Opened(s_->display, *s_->presenter, request.depth != 0, request.width, request.height);
  s_->lostWayland.Watch(window);
  s_->seat.Watch(window);
  s_->tick.Watch(window);
  s_->keyboard.ReadKeysDown(window);  // also before SDL reports the focus
  return true;
}

void SdlPlatform::HidePointer() { SDL_ShowCursor(SDL_DISABLE); }

void SdlPlatform::Present(const Canvas& canvas) {
  if (s_->presenter) s_->presenter->Present(canvas);
}
