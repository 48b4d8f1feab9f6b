// random.h -- uniform random integers.
#pragma once

#include <cstdint>
#include <random>

class Random {
 public:
  explicit Random(uint32_t seed) : engine_(seed) {}
  // Uniform in lo..hi inclusive.
  int32_t Between(int32_t lo, int32_t hi) {
    return std::uniform_int_distribution<int32_t>(lo, hi)(engine_);
  }

 private:
  std::mt19937 engine_;
};
