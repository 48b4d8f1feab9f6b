// fps_floor.cpp -- the least a frame can cost on this display, to hold the program's figures
// against: the program's question and display, then each 16 ms tick a bare OpenGL clear and
// present, or a constant frame copied into the window surface as the program's copy does it.
//   fps_floor gl|surface      until Escape or a close request; presents counted by the preload
#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "app/program.h"
#include "canvas/canvas.h"
#include "canvas/canvas_scale.h"
#include "platform/deadline_ticker.h"
#include "platform/sdl/display.h"
#include "platform/sdl/presenter_choice.h"
#include "platform/sdl/question.h"
#include "platform/sdl/startup.h"

namespace {

// The program's period: 1000 / 60 truncated.
constexpr uint64_t kPeriodMs = 16;

// The program's tick rule, with Escape and a close request as the only events that matter.
class Ticks : public DeadlineTicker::Events {
 public:
  Ticks() { ticker_.Start(SDL_GetTicks64(), kPeriodMs); }
  void Wait() { ticker_.Wait(*this); }
  bool Ended() const { return ended_; }

  uint64_t NowMs() override { return SDL_GetTicks64(); }
  bool WaitForEvent(uint64_t dueMs) override {
    const uint64_t now = SDL_GetTicks64();
    SDL_Event event;
    if (!SDL_WaitEventTimeout(&event, now < dueMs ? static_cast<int>(dueMs - now) : 0)) return false;
    Handle(event);
    return true;
  }
  void ProcessEvents() override {
    SDL_Event event;
    while (SDL_PollEvent(&event)) Handle(event);
    ticker_.TakeIn(SDL_GetTicks64());
  }

 private:
  void Handle(const SDL_Event& event) {
    if (event.type == SDL_QUIT || (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE)) ended_ = true;
  }

  DeadlineTicker ticker_;
  bool ended_ = false;
};

// Clear and present, nothing drawn: what SDL's OpenGL renderer costs at the least.
int RunGl(SDL_Window* window) {
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
  if (!renderer) {
    std::fprintf(stderr, "fps_floor: no OpenGL renderer: %s\n", SDL_GetError());
    return 1;
  }
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  for (Ticks ticks; !ticks.Ended(); ticks.Wait()) {
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
  }
  SDL_DestroyRenderer(renderer);
  return 0;
}

// A constant frame copied into SDL's native window surface, only the picture's rectangle updated.
int RunSurface(SDL_Window* window) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface) {
    std::fprintf(stderr, "fps_floor: no window surface: %s\n", SDL_GetError());
    return 1;
  }
  const SDL_PixelFormat* f = surface->format;
  const auto layout = LayoutOfMasks(f->BytesPerPixel, f->Rmask, f->Gmask, f->Bmask, f->Amask);
  if (!layout) {
    std::fprintf(stderr, "fps_floor: window surface in %s\n", SDL_GetPixelFormatName(f->format));
    return 1;
  }
  auto canvas = std::make_unique<Canvas>();
  for (int32_t y = 0; y < Canvas::kHeight; ++y) {
    for (int32_t x = 0; x < Canvas::kWidth; ++x) canvas->Pixels()[y * Canvas::kWidth + x] = PackRgba(x, y, x ^ y);
  }
  const Placement place = PlaceCanvas(surface->w, surface->h);
  SDL_Rect picture{place.x, place.y, Canvas::kWidth * place.scale, Canvas::kHeight * place.scale};
  SDL_IntersectRect(&picture, &surface->clip_rect, &picture);
  SDL_FillRect(surface, nullptr, 0);
  SDL_UpdateWindowSurface(window);
  for (Ticks ticks; !ticks.Ended(); ticks.Wait()) {
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) continue;
    CopyScaled(*canvas, place, *layout, surface->pixels, surface->pitch, surface->w, surface->h);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurfaceRects(window, &picture, 1);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool gl = argc == 2 && std::strcmp(argv[1], "gl") == 0;
  if (argc != 2 || (!gl && std::strcmp(argv[1], "surface") != 0)) {
    std::fprintf(stderr, "usage: fps_floor gl|surface\n");
    return 2;
  }
  if (!StartVideo()) return 1;
  int status = 0;
  Display display;
  const int32_t answer = AskInBox(kTitle, kQuestion);
  if (answer != Answer::Cancel) {
    DisplayRequest request;
    request.depth = answer == Answer::Yes ? 32 : 0;
    if (!display.Open(request, kTitle, OnX11(), gl)) {
      status = 1;
    } else {
      status = gl ? RunGl(display.Window()) : RunSurface(display.Window());
    }
  }
  display.Close();
  SDL_Quit();  // restores the desktop's mode; the guardian then finds nothing to do
  display.DismissGuardian();
  return status;
}
