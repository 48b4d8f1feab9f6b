// surface_presenter.cpp -- the canvas copied into SDL's native window surface, no OpenGL.
#include <SDL.h>

#include <algorithm>

#include "canvas/canvas.h"
#include "canvas/canvas_scale.h"
#include "platform/sdl/presenter.h"
#include "platform/sdl/presenter_choice.h"

namespace {

class SurfacePresenter : public Presenter {
 public:
  explicit SurfacePresenter(SDL_Window* window) : window_(window) {}

  // False where the window has no surface the copy can write.
  bool Take() {
    surface_ = SDL_GetWindowSurface(window_);
    if (!surface_) return false;
    const SDL_PixelFormat* f = surface_->format;
    const auto layout = LayoutOfMasks(f->BytesPerPixel, f->Rmask, f->Gmask, f->Bmask, f->Amask);
    if (!layout) {
      surface_ = nullptr;
      return false;
    }
    layout_ = *layout;
    Place(surface_->w, surface_->h);
    // The picture's rectangle, as much of it as the surface holds.
    const Placement place = Mapping();
    const int32_t left = std::max(place.x, 0);
    const int32_t top = std::max(place.y, 0);
    picture_ = {left, top, std::min(place.x + Canvas::kWidth * place.scale, surface_->w) - left,
                std::min(place.y + Canvas::kHeight * place.scale, surface_->h) - top};
    whole_ = true;
    return true;
  }

  void Present(const Canvas& canvas) override {
    if (stale_) {
      stale_ = false;
      Take();  // where the format changed to one the copy cannot write, nothing more is shown
    }
    if (!surface_ || (SDL_MUSTLOCK(surface_) && SDL_LockSurface(surface_) != 0)) return;
    if (whole_) SDL_FillRect(surface_, nullptr, 0);  // the bars, and whatever was there before
    CopyScaled(canvas, Mapping(), layout_, surface_->pixels, surface_->pitch, surface_->w, surface_->h);
    if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
    if (whole_) {
      SDL_UpdateWindowSurface(window_);
      whole_ = false;
    } else {
      SDL_UpdateWindowSurfaceRects(window_, &picture_, 1);
    }
  }

  // Both buffers start black; the first present then need not paint the bars again.
  void Clear() {
    SDL_FillRect(surface_, nullptr, 0);
    SDL_UpdateWindowSurface(window_);
    whole_ = false;
  }

  // After a size change SDL makes a new surface and the old one is gone: taken again.
  void WindowChanged() override { stale_ = true; }

  // The surface is taken at the next present, when every report read so far has been handled.
  void Resized(int32_t width, int32_t height) override {
    stale_ = true;
    Presenter::Resized(width, height);
  }

 private:
  SDL_Window* window_;
  SDL_Surface* surface_ = nullptr;
  PixelLayout layout_;
  SDL_Rect picture_{};
  bool whole_ = true;   // the next present paints the whole surface
  bool stale_ = false;  // the surface is to be taken again first
};

}  // namespace

std::unique_ptr<Presenter> MakeSurfacePresenter(SDL_Window* window) {
  // SDL would otherwise put the surface through a renderer of its own on X11. Over the
  // person's setting too: where it asked for OpenGL and none can be had, the surface is SDL's own.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
  // The window's format is known before its surface exists: once made, a surface keeps any
  // renderer off the window, so a format the copy cannot write is left to OpenGL.
  if (SDL_BYTESPERPIXEL(SDL_GetWindowPixelFormat(window)) != 4) return nullptr;
  auto presenter = std::make_unique<SurfacePresenter>(window);
  if (!presenter->Take()) return nullptr;
  presenter->Clear();
  return presenter;
}
