// pointer.cpp -- the desktop's pointer: warps, the put-back, the filters, relative mode.
#include "platform/sdl/pointer.h"

#include <SDL.h>

#include <cstdio>
#include <utility>

#include "platform/sdl/display.h"
#include "platform/sdl/presenter.h"
#include "platform/sdl/system.h"

void SdlPointer::Opened(const Display& display, Presenter& presenter, bool centre, int32_t width, int32_t height) {
  display_ = &display;
  presenter_ = &presenter;
  state_.KeepOwn(display.WarpsIgnored());
  if (centre) WarpInWindow(width / 2, height / 2);
}

void SdlPointer::FocusChanged(bool gained) {
  // Away, the pointer is the person's and turns nothing (GameInput); back, it is taken where it was left.
  if (!gained) AskPutBack();
  hadFocus_ = hadFocus_ || gained;
  firstSinceFocus_ = gained;
  ApplyMode();
}

void SdlPointer::PointerCame() {
  if (!state_.Own() || !input_.Focused()) return;  // without the focus, the mode is asked for as it comes
  SDL_SetRelativeMouseMode(SDL_FALSE);
  ApplyMode();
  arrival_ = true;
}

void SdlPointer::ApplyMode() {
  if (!state_.Own()) return;
  const bool hold = input_.Focused();
  // Relative mode takes the pointer away from the desktop: only while the display has the focus.
  // Where it is refused (no relative-pointer protocol, some virtual machines and remote viewers)
  // our pointer still adds up the motion, but the system's moves freely and stops at the edges.
  state_.Follow(hold);
  if (SDL_SetRelativeMouseMode(hold ? SDL_TRUE : SDL_FALSE) != 0 && hold && !relativeRefusedSaid_) {
    relativeRefusedSaid_ = true;
    std::fprintf(stderr, "vestigon: the pointer cannot be held (%s); mouse look stops at the screen's edge\n",
                 SDL_GetError());
  }
}

void SdlPointer::Moved(const SDL_MouseMotionEvent& motion, uint64_t nowMs) {  // xrel and yrel in window pixels
  if (std::exchange(crossing_, false)) return;
  if (std::exchange(firstSinceFocus_, false)) PointerCame();
  if (std::exchange(arrival_, false)) return;
  Motion rel{motion.xrel, motion.yrel};
  if (state_.Own()) {
    rel = settle_.Take(motion.xrel, motion.yrel, nowMs);
    if (rel.dx == 0 && rel.dy == 0) return;
  }
  int32_t x = motion.x;
  int32_t y = motion.y;
  int32_t scale = 1;
  if (presenter_) {
    presenter_->ToDisplay(x, y);
    if (state_.Own()) scale = presenter_->Mapping().scale;
  }
  state_.Moved(x, y, rel.dx, rel.dy, scale);
}

void SdlPointer::Crossed() {
  if (input_.Focused()) crossing_ = true;
}

// A compositor tells a window where a held pointer lies in it again once the window has its new
// size, which SDL 2 reports as a move (from where it last saw the pointer): no move of the
// person's. The report comes a frame or two after the size; how far it moves, nothing here knows.
void SdlPointer::Resized(uint64_t nowMs) {
  AskPutBack();
  settle_.OweUnknown(nowMs);
}

void SdlPointer::FullScreenSwitched(uint64_t nowMs) {
  // SDL moves the pointer itself on the way (to where it was, in the window as it is then): no
  // move of the person's either.
  SDL_PumpEvents();
  SDL_FlushEvent(SDL_MOUSEMOTION);
  settle_.OweUnknown(nowMs);
}

void SdlPointer::BatchEnd() {
  crossing_ = false;  // SDL queues a crossing's motion right after it, or none
  settle_.BatchEnd();
}

void SdlPointer::AskPutBack() {
  if (putBack_ || !hadFocus_) return;  // the first place counts
  putBack_ = true;
  putBackX_ = state_.NextX();
  putBackY_ = state_.NextY();
}

void SdlPointer::PutBackIfAsked() {
  if (!putBack_ || !presenter_ || !input_.Focused()) return;  // again when the focus comes
  putBack_ = false;
  WarpInWindow(putBackX_, putBackY_);
  // Also over the reports of the change read since: the mouse look reads this place next.
  state_.Warp(putBackX_, putBackY_);
}

void SdlPointer::Warp(int32_t x, int32_t y) {
  state_.EndNudge();
  // Without the input focus the pointer belongs to whatever the person is using.
  if (!presenter_ || !input_.Focused()) return;
  WarpInWindow(x, y);
}

void SdlPointer::WarpInWindow(int32_t x, int32_t y) {
  if (state_.Own()) {
    state_.Warp(x, y);
    return;
  }
  const Placement place = presenter_->Mapping();
  const int32_t px = CanvasToPicture(x, place.x, place.scale);
  const int32_t py = CanvasToPicture(y, place.y, place.scale);
  if (PlainWarps()) {
    int left = 0;
    int top = 0;
    SDL_GetWindowPosition(display_->Window(), &left, &top);  // the client area's corner
    SDL_WarpMouseGlobal(left + px, top + py);
    // The system reports the move later, or not at all where the cursor was there already: the
    // position is the warp's until then, as after SDL's own warp.
    state_.Warp(x, y);
  } else {
    SDL_WarpMouseInWindow(display_->Window(), px, py);
  }
}
