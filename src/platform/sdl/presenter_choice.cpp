// presenter_choice.cpp -- which presenter shows the canvas, from plain facts about the machine.
#include "platform/sdl/presenter_choice.h"

#include <cstring>
#include <strings.h>

std::optional<PresenterKind> AskedPresenter(const char* value) {
  if (!value || !*value) return std::nullopt;
  if (value[0] == '0' || strcasecmp(value, "false") == 0 || strcasecmp(value, "software") == 0) {
    return PresenterKind::Surface;
  }
  return PresenterKind::OpenGl;
}

bool IsSoftwareRenderer(const char* glRenderer) {
  if (!glRenderer) return false;
  for (const char* name : {"llvmpipe", "softpipe", "Software Rasterizer", "GDI Generic"}) {
    if (std::strstr(glRenderer, name)) return true;
  }
  return false;
}

bool HasNativeWindowSurface(const char* videoDriver) {
  if (!videoDriver) return false;
  for (const char* name : {"x11", "windows"}) {
    if (std::strcmp(videoDriver, name) == 0) return true;
  }
  return false;
}

namespace {

// The shift of a mask that covers exactly one byte-aligned byte; -1 otherwise.
int32_t ByteShift(uint32_t mask) {
  for (int32_t shift = 0; shift <= 24; shift += 8) {
    if (mask == 0xFFu << shift) return shift;
  }
  return -1;
}

}  // namespace

std::optional<PixelLayout> LayoutOfMasks(int32_t bytesPerPixel, uint32_t red, uint32_t green, uint32_t blue,
                                         uint32_t alpha) {
  const int32_t r = ByteShift(red);
  const int32_t g = ByteShift(green);
  const int32_t b = ByteShift(blue);
  if (bytesPerPixel != 4 || r < 0 || g < 0 || b < 0 || r == g || g == b || r == b) return std::nullopt;
  if (alpha != 0 && (alpha & (red | green | blue)) != 0) return std::nullopt;
  return PixelLayout{r, g, b, alpha};  // an alpha channel, if any, opaque
}
