// canvas.h -- the 320 x 240 software back buffer and the drawing state that every draw uses.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "image/image.h"

// Follows the OpenGL 2D drawing model: a pixel is covered when its centre lies
// inside a drawn rectangle (left and top edges inclusive); images are sampled
// linearly with clamped edges, tinted by colour / 255 and alpha-tested at 0.5.
class Canvas {
 public:
  static constexpr int32_t kWidth = 320;
  static constexpr int32_t kHeight = 240;

  Canvas();

  // Fills the back buffer with the clear colour, black.
  void Clear();

  void SetScale(float sx, float sy);
  // Components are clamped to 0..255.
  void SetColor(int32_t r, int32_t g, int32_t b);
  float ScaleX() const { return scaleX_; }
  float ScaleY() const { return scaleY_; }
  Rgba Color() const { return PackRgba(red_, green_, blue_); }

  // Draws frame `frame` of the image with its top-left corner at (x, y) over w * scaleX by
  // h * scaleY pixels; no image, a missing frame or an empty or NaN extent draws nothing.
  void DrawImage(const Image* image, float x, float y, int32_t frame = 0);
  // Built-in 8 x 16 font, ink pixels only; characters outside 32..127 are skipped.
  void DrawText(float x, float y, std::string_view text);
  // The 12-vertex polygon inscribed in the ellipse with the given bounding box.
  void FillEllipse(float x, float y, float width, float height);
  // Copies the back-buffer rectangle at (x, y) of the image's size into the frame, then masks
  // it; pixels outside the buffer read as black. Scale and colour play no part.
  void Grab(Image& image, int32_t frame, int32_t x, int32_t y) const;

  // Texels mixed for one pixel along one axis of a draw, and the weight of the second.
  struct Tap {
    int32_t i0 = 0;
    int32_t i1 = 0;
    double f = 0.0;
  };

  Rgba Pixel(int32_t x, int32_t y) const { return pixels_[static_cast<size_t>(y * kWidth + x)]; }
  const Rgba* Pixels() const { return pixels_.data(); }
  Rgba* Pixels() { return pixels_.data(); }

 private:
  std::array<Rgba, kWidth * kHeight> pixels_{};
  float scaleX_ = 1.0f;
  float scaleY_ = 1.0f;
  uint8_t red_ = 255;
  uint8_t green_ = 255;
  uint8_t blue_ = 255;
  // Row taps of the last image draw with more than one column, reused by the next draw
  // with the same vertical placement; the span covered is a function of that placement.
  struct RowTaps {
    double origin = 0.0;
    double extent = 0.0;  // 0 never matches a draw
    int32_t texels = 0;
    bool filtered = false;
    bool onTexels = false;  // every covered row's centre lands on a texel centre
    std::array<Tap, kHeight> taps;
  };
  RowTaps rowTaps_;
  std::array<Tap, kWidth> colTaps_;  // scratch of one draw
};
