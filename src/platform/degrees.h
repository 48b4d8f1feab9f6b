// degrees.h -- cosine and sine of an angle in degrees, in double precision.
#pragma once

#include <cmath>
#include <numbers>

inline constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

inline double CosDegrees(double degrees) { return std::cos(degrees * kRadiansPerDegree); }
inline double SinDegrees(double degrees) { return std::sin(degrees * kRadiansPerDegree); }
