// presenter.h -- shows the finished canvas in the window, and maps window pixels to display pixels.
#pragma once

#include <cstdint>
#include <memory>

class Canvas;
struct SDL_Window;

// Where the 320 x 240 display lies in the window: each display pixel a square of `scale` window
// pixels (a whole number), the top-left one at window pixel (offsetX, offsetY).
struct PixelMapping {
  int32_t scale = 1;
  int32_t offsetX = 0;
  int32_t offsetY = 0;

  // The window pixel a warp to display pixel (x, y) goes to.
  int32_t WindowX(int32_t x) const { return offsetX + x * scale; }
  int32_t WindowY(int32_t y) const { return offsetY + y * scale; }
};

class Presenter {
 public:
  virtual ~Presenter() = default;
  // Shows the finished back buffer; does not wait for the vertical retrace.
  virtual void Present(const Canvas& canvas) = 0;
  virtual PixelMapping Mapping() const = 0;
  // A pointer report's position in display pixels, from the (x, y) the report carries.
  virtual void ToDisplay(int32_t& x, int32_t& y) const = 0;
};

// The canvas as one streaming texture drawn as one quad by SDL's OpenGL renderer, whole-number
// scaled, centred, with black bars. Nullptr when it cannot be made; SDL_GetError says why.
std::unique_ptr<Presenter> MakeGlPresenter(SDL_Window* window);
