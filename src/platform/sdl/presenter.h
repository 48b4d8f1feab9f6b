// presenter.h -- shows the finished canvas in the window, and maps window pixels to display pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "canvas/canvas_scale.h"
#include "platform/sdl/presenter_choice.h"

struct SDL_Window;

class Presenter {
 public:
  virtual ~Presenter() = default;
  // Shows the finished back buffer; does not wait for the vertical retrace.
  virtual void Present(const Canvas& canvas) = 0;
  // Where the 320 x 240 display lies in the window: each display pixel a square of `scale`
  // window pixels, the top-left one at window pixel (x, y), always at a whole pixel (SDL 3's
  // renderer centres at half pixels, so odd bars resampled it): placed by Place alone.
  Placement Mapping() const { return place_; }
  // A pointer report's position in display pixels, from the window pixels (x, y) it carries.
  void ToDisplay(int32_t& x, int32_t& y) const {
    x = PictureToCanvas(x, place_.x, place_.scale);
    y = PictureToCanvas(y, place_.y, place_.scale);
  }
  // The window was uncovered, resized or its display's mode changed: the next Present paints it whole.
  virtual void WindowChanged() {}
  // A size report, handled in its turn among the pointer reports: those after it are in the new
  // size. SDL knows the newest size as soon as it has read the report, before the reports queued
  // ahead of it are handled, so the place counts from the report on.
  virtual void Resized(int32_t width, int32_t height) { Place(width, height); }

 protected:
  // The one writer of the picture's place, for the drawing and the pointer alike: from a size
  // report, and from the size the presenter draws into when it takes its target (made, or again
  // after the window changed). Both count window pixels, the same ones as no window is high-DPI.
  void Place(int32_t width, int32_t height) {
    if (width > 0 && height > 0) place_ = PlaceCanvas(width, height);
  }

 private:
  Placement place_;
};

// The cheapest presenter the machine has (presenter_choice.h): OpenGL, except where the person
// asks for the window surface (`asked`, AskedPresenter), or where the backend has a window
// surface of its own (`hasSurface`: native Wayland has none in SDL 2) and OpenGL is a software
// rasteriser or missing. Decided once: SDL refuses a renderer on a window that has had a
// surface. Nullptr when neither can be made; SDL_GetError says why.
std::unique_ptr<Presenter> MakePresenter(SDL_Window* window, bool hasSurface, std::optional<PresenterKind> asked);

// The same choice made before the window, in a hidden window of its own, where a window's pixel
// format cannot change once it is made: true when the window is to be made for OpenGL.
bool OpenGlChosenBeforeWindow(bool hasSurface, std::optional<PresenterKind> asked);

// The canvas as one streaming texture drawn as one quad by SDL's OpenGL renderer
// (gl_presenter.h). Nullptr when it cannot be made.
std::unique_ptr<Presenter> MakeGlPresenter(SDL_Window* window);

// The canvas copied into SDL's native window surface (MIT-SHM on X11) at the same place and
// scale, only the picture's rectangle updated per frame. Nullptr where the window has no such
// surface or its pixels are not a format the copy writes.
std::unique_ptr<Presenter> MakeSurfacePresenter(SDL_Window* window);
