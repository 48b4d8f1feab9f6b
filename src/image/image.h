// image.h -- images of the 2D drawing layer: RGBA frames with the masked and filtered flags.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// One pixel, R in the lowest byte: in memory the bytes read R, G, B, A.
using Rgba = uint32_t;

constexpr Rgba PackRgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255) {
  return r | (g << 8) | (b << 16) | (a << 24);
}
constexpr uint32_t RedOf(Rgba p) { return p & 0xFF; }
constexpr uint32_t GreenOf(Rgba p) { return (p >> 8) & 0xFF; }
constexpr uint32_t BlueOf(Rgba p) { return (p >> 16) & 0xFF; }
constexpr uint32_t AlphaOf(Rgba p) { return p >> 24; }

struct Image {
  int32_t width = 0;
  int32_t height = 0;
  // Each frame holds width * height pixels, top row first.
  std::vector<std::vector<Rgba>> frames;
  // Masked: exact black becomes transparent where the pixels carry no alpha of their own.
  bool masked = true;
  // Filtered: linear sampling with clamped edges.
  bool filtered = true;
};

// A new image with the default flags and every pixel transparent black.
std::unique_ptr<Image> CreateImage(int32_t width, int32_t height, int32_t frameCount);

// The mask rule: exact black becomes fully transparent, everything else fully opaque.
void ApplyMask(std::vector<Rgba>& pixels);
