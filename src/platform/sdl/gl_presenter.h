// gl_presenter.h -- the canvas as one streaming texture drawn as one quad by SDL's OpenGL renderer.
#pragma once

#include "platform/sdl/presenter.h"

struct SDL_Renderer;
struct SDL_Texture;

// Whole-number scaled, centred, with black bars.
class GlPresenter : public Presenter {
 public:
  ~GlPresenter() override;

  // False when SDL's OpenGL renderer cannot be had on `window`; SDL_GetError says why.
  bool Create(SDL_Window* window);
  // Both buffers start black. Apart from Create: a software rasteriser's first present of a
  // large screen takes tens of milliseconds, wasted where the window surface is chosen instead.
  void Clear();
  // What draws (GL_RENDERER); nullptr where it cannot be asked.
  const char* OpenGlRenderer() const;

  void Present(const Canvas& canvas) override;
  // The output's size is read again at the next present.
  void WindowChanged() override { stale_ = true; }

 private:
  bool PlaceInOutput();  // from the renderer's output size; false where it cannot be read

  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool stale_ = false;
};
