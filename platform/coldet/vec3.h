// Placed (world-space) coordinates of the collision library. Doubles, so that a float vertex placed by a
// float matrix loses nothing in the products and the exact predicates never see an overflow or an underflow.
#pragma once

#include <cmath>

struct Vec3 {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;

  double operator[](int axis) const { return axis == 0 ? x : (axis == 1 ? y : z); }
  bool isFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
};
