// Which presenter shows the canvas: the person's setting, the OpenGL renderer, the surface format.
#include "platform/sdl/presenter_choice.h"

#include <gtest/gtest.h>

namespace {

// Letter case does not matter for the words, as false and FALSE agree, but a leading space is not
// skipped: " 0" asks for OpenGL while "0" asks for the surface. A null value leaves the choice
// open as nullopt.
TEST(PresenterChoice, ReadsTheSettingAsSdlDoes) {
  struct Case {
    const char* value;
    std::optional<PresenterKind> want;
  };
  const Case cases[] = {
      {nullptr, std::nullopt},
      {"", std::nullopt},
      {"0", PresenterKind::Surface},
      {"00", PresenterKind::Surface},
      {"false", PresenterKind::Surface},
      {"FALSE", PresenterKind::Surface},
      {"software", PresenterKind::Surface},
      {"Software", PresenterKind::Surface},
      {"1", PresenterKind::OpenGl},
      {"true", PresenterKind::OpenGl},
      {"opengl", PresenterKind::OpenGl},
      {"no", PresenterKind::OpenGl},  // SDL knows no "no" here: anything else accelerates
      {" 0", PresenterKind::OpenGl},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AskedPresenter(c.value), c.want) << (c.value ? c.value : "(unset)");
  }
}

TEST(PresenterChoice, KnowsTheSoftwareRasterisers) {
  struct Case {
    const char* renderer;
    bool software;
  };
  // Neither "LLVM" nor "Mesa" alone marks a software renderer: the Radeon row names LLVM and an
  // Intel row names Mesa, yet both are hardware. A looser match would turn such machines away from
  // OpenGL. A null renderer counts as not software.
  const Case cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"llvmpipe (LLVM 19.1.7, 256 bits)", true},
      {"softpipe", true},
      {"Mesa X11 Software Rasterizer", true},
      {"GDI Generic", true},  // Windows' own OpenGL 1.1
      {"Intel(R) UHD Graphics 620", false},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", false},
      {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
      {"", false},
      {nullptr, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsSoftwareRenderer(c.renderer), c.software) << (c.renderer ? c.renderer : "(none)");
  }
}

// SDL 2's drivers as SDL_GetCurrentVideoDriver names them.
TEST(PresenterChoice, KnowsWhichDriversGiveAWindowASurfaceOfItsOwn) {
  struct Case {
    const char* driver;
    bool surface;
  };
  // Names must match whole and in lower case, so "X11" and "x11-ish" both fail, and a null driver
  // has no surface.
  const Case cases[] = {
      {"x11", true}, {"windows", true}, {"wayland", false}, {"cocoa", false},
      {"X11", false}, {"x11-ish", false}, {"", false}, {nullptr, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HasNativeWindowSurface(c.driver), c.surface) << (c.driver ? c.driver : "(none)");
  }
}

TEST(PresenterChoice, CopiesOnlyIntoWholeByteChannelsOfFourBytePixels) {
  struct Case {
    const char* name;
    int32_t bytes;
    uint32_t r, g, b, a;
    std::optional<PixelLayout> want;
  };
  // A shift is the position of a mask's lowest bit: red 0x00FF0000 gives 16 and blue 0x000000FF
  // gives 0. The fill is the alpha mask itself, so every alpha bit ends up set, or 0 where the
  // format has none. The 10-bit masks are refused because they cross byte boundaries.
  const Case cases[] = {
      {"XRGB8888", 4, 0x00FF0000, 0x0000FF00, 0x000000FF, 0, PixelLayout{16, 8, 0, 0}},
      {"ARGB8888", 4, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000, PixelLayout{16, 8, 0, 0xFF000000}},
      {"XBGR8888", 4, 0x000000FF, 0x0000FF00, 0x00FF0000, 0, PixelLayout{0, 8, 16, 0}},
      {"RGBX8888", 4, 0xFF000000, 0x00FF0000, 0x0000FF00, 0, PixelLayout{24, 16, 8, 0}},
      {"RGB888 in 3 bytes", 3, 0xFF0000, 0x00FF00, 0x0000FF, 0, std::nullopt},
      {"RGB565", 2, 0xF800, 0x07E0, 0x001F, 0, std::nullopt},
      {"ARGB2101010", 4, 0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000, std::nullopt},
      {"two channels on one byte", 4, 0x00FF0000, 0x00FF0000, 0x000000FF, 0, std::nullopt},
      {"alpha over a colour", 4, 0x00FF0000, 0x0000FF00, 0x000000FF, 0x000000FF, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = LayoutOfMasks(c.bytes, c.r, c.g, c.b, c.a);
    // ASSERT rather than EXPECT, because the lines below dereference both optionals. Once they
    // agree, an empty result means an empty expectation too, and the row is finished.
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.name;
    if (!got) continue;
    EXPECT_EQ(got->redShift, c.want->redShift) << c.name;
    EXPECT_EQ(got->greenShift, c.want->greenShift) << c.name;
    EXPECT_EQ(got->blueShift, c.want->blueShift) << c.name;
    EXPECT_EQ(got->fill, c.want->fill) << c.name;
  }
}

}  // namespace
