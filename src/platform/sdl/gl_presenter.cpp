// presenter.cpp -- the canvas drawn through SDL's OpenGL renderer.
#include "platform/sdl/presenter.h"

#include <SDL.h>

#include "canvas/canvas.h"
#include "platform/sdl/presenter_choice.h"

namespace {

class GlPresenter : public Presenter {
 public:
  ~GlPresenter() override {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
  }

  bool Create(SDL_Window* window) {
    renderer_ = SDL_CreateRenderer(window, -1, 0);
    if (!renderer_) return false;
    // Whole-number scaling, centred, black bars.
    if (SDL_RenderSetLogicalSize(renderer_, Canvas::kWidth, Canvas::kHeight) != 0 ||
        SDL_RenderSetIntegerScale(renderer_, SDL_TRUE) != 0) {
      return false;
    }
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

  // Both buffers start black. Apart from Create: a software rasteriser's first present of a
  // large screen takes tens of milliseconds, wasted where the window surface is chosen instead.
  void Clear() {
    for (int i = 0; i < 2; ++i) {
      SDL_RenderClear(renderer_);
      SDL_RenderPresent(renderer_);
    }
  }

  void Present(const Canvas& canvas) override {
    SDL_UpdateTexture(texture_, nullptr, canvas.Pixels(), Canvas::kWidth * static_cast<int>(sizeof(Rgba)));
    SDL_RenderClear(renderer_);  // the bars around a scaled picture
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
  }

  // The renderer places its integer-scaled logical size by the same rule, redone as the output
  // changes size (its viewport, as SDL reports it, is rounded to display pixels; the bars need
  // not be a whole number of them).
  Placement Mapping() const override {
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return PlaceCanvas(w, h);
  }

  // The renderer maps pointer reports to its logical size before they are queued.
  void ToDisplay(int32_t&, int32_t&) const override {}

  // What draws: the renderer's context is the current one.
  const char* OpenGlRenderer() const {
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int kGlRenderer = 0x1F01;
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    return getString ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
  }

 private:
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
};

}  // namespace

std::unique_ptr<Presenter> MakeGlPresenter(SDL_Window* window) {
  auto presenter = std::make_unique<GlPresenter>();
  if (!presenter->Create(window)) return nullptr;
  presenter->Clear();
  return presenter;
}

namespace {

// Asked for, or not known to cost more than the copy into the window surface.
bool KeepOpenGl(std::optional<PresenterKind> asked, bool hasSurface, const GlPresenter& gl) {
  return asked || !hasSurface || !IsSoftwareRenderer(gl.OpenGlRenderer());
}

}  // namespace

bool OpenGlChosenBeforeWindow(bool hasSurface) {
  const std::optional<PresenterKind> asked = AskedPresenter(SDL_getenv("SDL_FRAMEBUFFER_ACCELERATION"));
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

std::unique_ptr<Presenter> MakePresenter(SDL_Window* window, bool hasSurface) {
  const std::optional<PresenterKind> asked = AskedPresenter(SDL_getenv("SDL_FRAMEBUFFER_ACCELERATION"));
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
