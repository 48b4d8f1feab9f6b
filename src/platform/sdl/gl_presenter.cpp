// gl_presenter.cpp -- the canvas drawn through SDL's OpenGL renderer.
#include "platform/sdl/gl_presenter.h"

#include <SDL.h>

#include "canvas/canvas.h"

GlPresenter::~GlPresenter() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
}

bool GlPresenter::Create(SDL_Window* window) {
  renderer_ = SDL_CreateRenderer(window, -1, 0);
  if (!renderer_) return false;
  if (!PlaceInOutput()) return false;
  SDL_GL_SetSwapInterval(0);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  // The canvas keeps R, G, B, A in memory order.
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, Canvas::kWidth,
                               Canvas::kHeight);
  if (!texture_) return false;
  SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  return true;
}

void GlPresenter::Clear() {
  for (int i = 0; i < 2; ++i) {
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
  }
}

bool GlPresenter::PlaceInOutput() {
  int w = 0;
  int h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return false;
  Place(w, h);
  return true;
}

// Drawn where the window's present size places it, which the size reports already handled say
// too by the time frames run.
void GlPresenter::Present(const Canvas& canvas) {
  if (stale_) {
    stale_ = false;
    PlaceInOutput();
  }
  const Placement place = Mapping();
  const SDL_Rect picture{place.x, place.y, Canvas::kWidth * place.scale, Canvas::kHeight * place.scale};
  SDL_UpdateTexture(texture_, nullptr, canvas.Pixels(), Canvas::kWidth * static_cast<int>(sizeof(Rgba)));
  SDL_RenderClear(renderer_);  // the bars around a scaled picture
  SDL_RenderCopy(renderer_, texture_, nullptr, &picture);
  SDL_RenderPresent(renderer_);
}

// The renderer's context is the current one.
const char* GlPresenter::OpenGlRenderer() const {
  using GetString = const unsigned char* (*)(unsigned int);
  constexpr unsigned int kGlRenderer = 0x1F01;
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  return getString ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
}

std::unique_ptr<Presenter> MakeGlPresenter(SDL_Window* window) {
  auto presenter = std::make_unique<GlPresenter>();
  if (!presenter->Create(window)) return nullptr;
  presenter->Clear();
  return presenter;
}
