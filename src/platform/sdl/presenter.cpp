// presenter.cpp -- the cheapest presenter the machine has, chosen once as the display opens.
#include "platform/sdl/presenter.h"

#include <SDL.h>

#include "platform/sdl/gl_presenter.h"

namespace {

// Asked for, or not known to cost more than the copy into the window surface.
bool KeepOpenGl(std::optional<PresenterKind> asked, bool hasSurface, const GlPresenter& gl) {
  return asked || !hasSurface || !IsSoftwareRenderer(gl.OpenGlRenderer());
}

}  // namespace

bool OpenGlChosenBeforeWindow(bool hasSurface, std::optional<PresenterKind> asked) {
  if (asked == PresenterKind::Surface) return false;
  if (asked || !hasSurface) return true;
  SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!probe) return false;
  bool kept = false;
  {
    GlPresenter gl;
    kept = gl.Create(probe) && KeepOpenGl(asked, hasSurface, gl);
  }
  SDL_DestroyWindow(probe);
  return kept;
}

std::unique_ptr<Presenter> MakePresenter(SDL_Window* window, bool hasSurface, std::optional<PresenterKind> asked) {
  if (asked != PresenterKind::Surface) {
    auto gl = std::make_unique<GlPresenter>();
    const bool made = (SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL) && gl->Create(window);
    if (made && KeepOpenGl(asked, hasSurface, *gl)) {
      gl->Clear();
      return gl;
    }
  }
  if (auto surface = MakeSurfacePresenter(window)) return surface;
  return MakeGlPresenter(window);
}
