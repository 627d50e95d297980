// A box kept in floats, rounded outwards from the doubles it was made of, so that it still holds
// everything the original held. Empty stays empty: infinities convert exactly.
#pragma once

#include <cmath>
#include <limits>

#include "platform/coldet/box.h"

struct FloatBox {
  FloatBox() = default;
  explicit FloatBox(const Box& box)
      : lo{down(box.lo.x), down(box.lo.y), down(box.lo.z)}, hi{up(box.hi.x), up(box.hi.y), up(box.hi.z)} {}

  Box box() const { return Box{{lo[0], lo[1], lo[2]}, {hi[0], hi[1], hi[2]}}; }

  float lo[3] = {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                 std::numeric_limits<float>::infinity()};
  float hi[3] = {-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                 -std::numeric_limits<float>::infinity()};

 private:
  // The nearest float at or below d; at or above d. An infinity (an empty box's bound) stays itself;
  // a finite bound past the float range goes to the infinity on its outer side or to the largest float
  // on its inner side (casting such a double is not defined).
  static float down(double d) {
    if (std::isinf(d)) return static_cast<float>(d);
    if (d > kMax) return std::numeric_limits<float>::max();
    if (d < -kMax) return -std::numeric_limits<float>::infinity();
    const float f = static_cast<float>(d);
    return static_cast<double>(f) > d ? std::nextafter(f, -std::numeric_limits<float>::infinity()) : f;
  }
  static float up(double d) {
    if (std::isinf(d)) return static_cast<float>(d);
    if (d < -kMax) return -std::numeric_limits<float>::max();
    if (d > kMax) return std::numeric_limits<float>::infinity();
    const float f = static_cast<float>(d);
    return static_cast<double>(f) < d ? std::nextafter(f, std::numeric_limits<float>::infinity()) : f;
  }
  static constexpr double kMax = std::numeric_limits<float>::max();
};
