// Guards the orientation predicates against trusting a rounded determinant: with coordinates near 2^30 the
// plain double evaluation loses the low bits of each product, and points exactly on a plane, or one unit
// off it, come out on the wrong side. 128-bit integer arithmetic gives the true sign to compare with, and
// the triangle test built on the predicates must see a vertex exactly on a face as touching and one unit
// off it as apart.
#include "platform/coldet/exact_predicates.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <random>

#include "platform/coldet/triangle_intersection.h"

namespace {

__extension__ typedef __int128 Int128;

struct IPoint {
  int64_t x = 0, y = 0, z = 0;
};

IPoint operator+(IPoint a, IPoint b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
IPoint operator-(IPoint a, IPoint b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
IPoint scaled(IPoint a, int64_t s) {
  return {a.x * s, a.y * s, a.z * s};
}
Vec3 toVec(IPoint p) {
  return {double(p.x), double(p.y), double(p.z)};
}

int trueOrient3d(IPoint a, IPoint b, IPoint c, IPoint d) {
  const IPoint u = a - d, v = b - d, w = c - d;
  const Int128 det = Int128(u.z) * (Int128(v.x) * w.y - Int128(v.y) * w.x) +
                     Int128(v.z) * (Int128(w.x) * u.y - Int128(w.y) * u.x) +
                     Int128(w.z) * (Int128(u.x) * v.y - Int128(u.y) * v.x);
  return det > 0 ? 1 : (det < 0 ? -1 : 0);
}

class BigGrid {
 public:
  IPoint point() { return {big_(rng_), big_(rng_), big_(rng_)}; }
  IPoint small() { return {small_(rng_), small_(rng_), small_(rng_)}; }
  int64_t factor() { return factor_(rng_); }
  int64_t nudge() { return nudge_(rng_); }

 private:
  std::mt19937_64 rng_{42};
  std::uniform_int_distribution<int64_t> big_{-(int64_t(1) << 30), int64_t(1) << 30};
  std::uniform_int_distribution<int64_t> small_{-(int64_t(1) << 26), int64_t(1) << 26};
  std::uniform_int_distribution<int64_t> factor_{-3, 3};
  std::uniform_int_distribution<int64_t> nudge_{-1, 1};
};

// d = a + s (b - a) + t (c - a), nudged by at most one unit: on the plane or a hair beside it.
TEST(ExactPredicates, Orient3dNearPlanesMatchesIntegerTruth) {
  BigGrid grid;
  int zeros = 0;
  for (int n = 0; n < 20000; ++n) {
    const IPoint a = grid.point(), u = grid.small(), v = grid.small();
    const IPoint d = a + scaled(u, grid.factor()) + scaled(v, grid.factor()) + IPoint{grid.nudge(), 0, 0};
    const int expected = trueOrient3d(a, a + u, a + v, d);
    ASSERT_EQ(orient3d(toVec(a), toVec(a + u), toVec(a + v), toVec(d)), expected) << n;
    zeros += expected == 0;
  }
  EXPECT_GT(zeros, 2000);
  EXPECT_LT(zeros, 18000);
}

// In 2D the rounded determinant only goes wrong when the differences round, so a and b sit far out on a
// line through the origin (on a coarse grid) and c near the origin on a grid 2^20 times finer: c - a
// rounds, and c a unit or two off the line is often put on the wrong side. Integers count units of 2^-40.
TEST(ExactPredicates, Orient2dNearLinesMatchesIntegerTruth) {
  std::mt19937_64 rng(7);
  std::uniform_int_distribution<int64_t> step(-7, 7), multiple(int64_t(1) << 30, int64_t(1) << 31);
  std::uniform_int_distribution<int64_t> along(-(int64_t(1) << 26), int64_t(1) << 26), off(-2, 2);
  const double unit = std::ldexp(1.0, -40);
  int zeros = 0;
  for (int n = 0; n < 20000; ++n) {
    const int64_t wx = step(rng), wy = step(rng), m1 = multiple(rng), m2 = multiple(rng), t = along(rng);
    const Int128 coarse = Int128(1) << 20;
    const Int128 ax = Int128(wx * m1) * coarse, ay = Int128(wy * m1) * coarse;
    const Int128 bx = -Int128(wx * m2) * coarse, by = -Int128(wy * m2) * coarse;
    const Int128 cx = Int128(t * wx + off(rng)), cy = Int128(t * wy + off(rng));
    const Int128 det = (ax - cx) * (by - cy) - (ay - cy) * (bx - cx);
    const int expected = det > 0 ? 1 : (det < 0 ? -1 : 0);
    ASSERT_EQ(orient2d(double(ax) * unit, double(ay) * unit, double(bx) * unit, double(by) * unit,
                       double(cx) * unit, double(cy) * unit),
              expected)
        << n;
    zeros += expected == 0;
  }
  EXPECT_GT(zeros, 1000);
}

// A vertex of b placed exactly inside face a (coordinates near 2^30, so on the plane only exactly), with
// b's other corners on one side: touching. Moved one unit to that side: apart.
TEST(ExactPredicates, VertexOnBigFaceTouchesAndOneUnitOffDoesNot) {
  BigGrid grid;
  int cases = 0;
  for (int n = 0; n < 4000 && cases < 1000; ++n) {
    const IPoint a = grid.point(), u = scaled(grid.small(), 4), v = scaled(grid.small(), 4);
    const IPoint inside = a + IPoint{u.x / 4 + v.x / 4, u.y / 4 + v.y / 4, u.z / 4 + v.z / 4};
    const IPoint p = inside + grid.small(), q = inside + grid.small();
    const int side = trueOrient3d(a, a + u, a + v, p);
    if (side == 0 || trueOrient3d(a, a + u, a + v, q) != side) continue;
    IPoint off = inside;
    for (IPoint step :
         {IPoint{1, 0, 0}, IPoint{0, 1, 0}, IPoint{0, 0, 1}, IPoint{-1, 0, 0}, IPoint{0, -1, 0}}) {
      if (trueOrient3d(a, a + u, a + v, inside + step) == side) {
        off = inside + step;
        break;
      }
    }
    if (trueOrient3d(a, a + u, a + v, off) != side) continue;
    const Vec3 face[3] = {toVec(a), toVec(a + u), toVec(a + v)};
    const Vec3 touching[3] = {toVec(inside), toVec(p), toVec(q)};
    const Vec3 apart[3] = {toVec(off), toVec(p), toVec(q)};
    ASSERT_TRUE(trianglesIntersect(face, touching)) << n;
    ASSERT_FALSE(trianglesIntersect(face, apart)) << n;
    ++cases;
  }
  EXPECT_GT(cases, 500);
}

}  // namespace
