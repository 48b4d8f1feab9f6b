// presenter_choice.h -- which presenter shows the canvas: OpenGL, or a copy into the window surface.
#pragma once

#include <cstdint>
#include <optional>

#include "canvas/canvas_scale.h"

enum class PresenterKind { OpenGl, Surface };

// What the person asked for through SDL_FRAMEBUFFER_ACCELERATION, read as SDL reads it: a value
// starting with "0", "false" or "software" (any case) asks for the surface, any other for
// OpenGL; nullopt when unset or empty.
std::optional<PresenterKind> AskedPresenter(const char* framebufferAcceleration);

// Whether an OpenGL implementation's GL_RENDERER names a software rasteriser (Mesa's, or
// Microsoft's "GDI Generic"): there the copy into the window surface costs a fraction of drawing
// a quad.
bool IsSoftwareRenderer(const char* glRenderer);

// Whether SDL 2's video driver `videoDriver` gives a window a surface of its own that the canvas
// is copied into (MIT-SHM on X11, a DIB section on Windows); native Wayland has none.
bool HasNativeWindowSurface(const char* videoDriver);

// The layout of a surface's 32-bit pixels with these channel masks, where the canvas can be
// copied in directly; nullopt for any other format (OpenGL shows those).
std::optional<PixelLayout> LayoutOfMasks(int32_t bytesPerPixel, uint32_t red, uint32_t green, uint32_t blue,
                                         uint32_t alpha);
