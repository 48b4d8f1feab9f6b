// degrees.h -- cosine and sine of an angle in degrees, in double precision.
#pragma once

#include <cmath>
#include <numbers>

// a * pi / 180 from left to right: multiplying by a rounded pi / 180 instead would
// differ in the last bit for about a quarter of all angles.
inline double CosDegrees(double degrees) { return std::cos(degrees * std::numbers::pi / 180.0); }
inline double SinDegrees(double degrees) { return std::sin(degrees * std::numbers::pi / 180.0); }
