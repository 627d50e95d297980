// Guards the exact triangle test against the faults that pass unnoticed in games until a wheel sinks or
// sticks: a touching pair (shared vertex, vertex on a face or an edge, edges crossing, coplanar edges)
// reported apart, a hair's gap reported as contact, coplanar triangles mishandled, zero-area triangles
// crashing or ignored, and non-finite coordinates hanging the test. The answers are cross-checked against
// an independent separating-axis test in integer arithmetic on thousands of small-grid pairs, where exact
// contacts are common.
#include "platform/coldet/triangle_intersection.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace {

using Triangle = std::array<Vec3, 3>;

struct Case {
  std::string name;
  Triangle a;
  Triangle b;
  bool meet = false;
};

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kHair = 1.0 / 1048576.0;  // 2^-20, exact in float and double

const Triangle kBase = {Vec3{0, 0, 0}, Vec3{2, 0, 0}, Vec3{0, 2, 0}};

const Case kCases[] = {
    {"parallel planes apart", kBase, {Vec3{0, 0, 1}, Vec3{2, 0, 1}, Vec3{0, 2, 1}}, false},
    {"piercing", kBase, {Vec3{0.5, 0.5, -1}, Vec3{0.6, 0.5, 1}, Vec3{0.5, 0.6, 1}}, true},
    {"piercing beside", kBase, {Vec3{1.5, 1.5, -1}, Vec3{1.6, 1.5, 1}, Vec3{1.5, 1.6, 1}}, false},
    {"shared vertex only", kBase, {Vec3{0, 0, 0}, Vec3{-1, 0, 1}, Vec3{0, -1, 1}}, true},
    {"vertex on face", kBase, {Vec3{0.25, 0.25, 0}, Vec3{1, 1, 1}, Vec3{0, 1, 1}}, true},
    {"vertex a hair above face", kBase, {Vec3{0.25, 0.25, kHair}, Vec3{1, 1, 1}, Vec3{0, 1, 1}}, false},
    {"vertex on edge", kBase, {Vec3{1, 0, 0}, Vec3{1, -1, 1}, Vec3{2, -1, 1}}, true},
    {"vertex a hair off edge", kBase, {Vec3{1, -kHair, 0}, Vec3{1, -1, 1}, Vec3{2, -1, 1}}, false},
    {"edge crosses edge", kBase, {Vec3{1, -1, 1}, Vec3{1, 1, -1}, Vec3{1, -2, -2}}, true},
    {"edge passes a hair from edge",
     kBase,
     {Vec3{1, -1, 1 - kHair}, Vec3{1, 1, -1 - kHair}, Vec3{1, -2, -2 - kHair}},
     false},
    {"edge lies across face", kBase, {Vec3{-1, 0.5, 0}, Vec3{3, 0.5, 0}, Vec3{1, 0.5, 1}}, true},
    {"edge lies in plane outside", kBase, {Vec3{3, 3, 0}, Vec3{4, 3, 0}, Vec3{3.5, 3, 1}}, false},
    {"coplanar overlap", kBase, {Vec3{0.5, 0.5, 0}, Vec3{3, 0.5, 0}, Vec3{0.5, 3, 0}}, true},
    {"coplanar containment", kBase, {Vec3{0.2, 0.2, 0}, Vec3{0.5, 0.2, 0}, Vec3{0.2, 0.5, 0}}, true},
    {"coplanar shared edge part", kBase, {Vec3{0.5, 0, 0}, Vec3{1.5, 0, 0}, Vec3{1, -1, 0}}, true},
    {"coplanar shared vertex", kBase, {Vec3{2, 0, 0}, Vec3{3, 0, 0}, Vec3{3, -1, 0}}, true},
    {"coplanar vertex on edge", kBase, {Vec3{1, 1, 0}, Vec3{2, 2, 0}, Vec3{1, 3, 0}}, true},
    {"coplanar a hair apart", kBase, {Vec3{1, 1 + kHair, 0}, Vec3{2, 2, 0}, Vec3{1, 3, 0}}, false},
    {"coplanar crossing star", kBase, {Vec3{1.5, -0.5, 0}, Vec3{1.5, 1.5, 0}, Vec3{-0.5, 0.2, 0}}, true},
    {"coplanar far", kBase, {Vec3{5, 5, 0}, Vec3{6, 5, 0}, Vec3{5, 6, 0}}, false},
    {"identical", kBase, kBase, true},
    {"point on face", kBase, {Vec3{0.5, 0.5, 0}, Vec3{0.5, 0.5, 0}, Vec3{0.5, 0.5, 0}}, true},
    {"point on corner", kBase, {Vec3{2, 0, 0}, Vec3{2, 0, 0}, Vec3{2, 0, 0}}, true},
    {"point above face", kBase, {Vec3{0.5, 0.5, 0.5}, Vec3{0.5, 0.5, 0.5}, Vec3{0.5, 0.5, 0.5}}, false},
    {"collinear piercing", kBase, {Vec3{0.5, 0.5, -1}, Vec3{0.5, 0.5, 0}, Vec3{0.5, 0.5, 1}}, true},
    {"collinear ending on face", kBase, {Vec3{0.5, 0.5, 0}, Vec3{0.5, 0.5, 2}, Vec3{0.5, 0.5, 1}}, true},
    {"collinear above", kBase, {Vec3{0.5, 0.5, kHair}, Vec3{0.5, 0.5, 2}, Vec3{0.5, 0.5, 1}}, false},
    {"collinear in plane across", kBase, {Vec3{-1, 0.5, 0}, Vec3{1, 0.5, 0}, Vec3{3, 0.5, 0}}, true},
    {"collinear in plane outside", kBase, {Vec3{3, 3, 0}, Vec3{4, 4, 0}, Vec3{5, 5, 0}}, false},
    {"two segments crossing",
     {Vec3{0, 0, 0}, Vec3{1, 1, 0}, Vec3{2, 2, 0}},
     {Vec3{0, 2, 0}, Vec3{2, 0, 0}, Vec3{1, 1, 0}},
     true},
    {"two skew segments",
     {Vec3{0, 0, 0}, Vec3{1, 1, 0}, Vec3{2, 2, 0}},
     {Vec3{0, 2, 1}, Vec3{2, 0, 1}, Vec3{1, 1, 1}},
     false},
    {"collinear segments overlapping",
     {Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{2, 0, 0}},
     {Vec3{1.5, 0, 0}, Vec3{3, 0, 0}, Vec3{2.5, 0, 0}},
     true},
    {"collinear segments end to end",
     {Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{2, 0, 0}},
     {Vec3{2, 0, 0}, Vec3{3, 0, 0}, Vec3{4, 0, 0}},
     true},
    {"collinear segments apart",
     {Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{2, 0, 0}},
     {Vec3{2.5, 0, 0}, Vec3{3, 0, 0}, Vec3{4, 0, 0}},
     false},
    {"same point",
     {Vec3{1, 2, 3}, Vec3{1, 2, 3}, Vec3{1, 2, 3}},
     {Vec3{1, 2, 3}, Vec3{1, 2, 3}, Vec3{1, 2, 3}},
     true},
    {"two points",
     {Vec3{1, 2, 3}, Vec3{1, 2, 3}, Vec3{1, 2, 3}},
     {Vec3{1, 2, 4}, Vec3{1, 2, 4}, Vec3{1, 2, 4}},
     false},
    {"NaN corner", kBase, {Vec3{0.5, 0.5, 0}, Vec3{kNan, 0.5, 1}, Vec3{0.5, 0.6, 1}}, false},
    {"infinite corner", kBase, {Vec3{0.5, 0.5, -1}, Vec3{kInf, 0.5, 1}, Vec3{0.5, 0.6, 1}}, false},
    {"all NaN", {Vec3{kNan, kNan, kNan}, Vec3{kNan, kNan, kNan}, Vec3{kNan, kNan, kNan}}, kBase, false},
    // Far from the origin the plain double determinant cannot tell these apart; the exact fallback can.
    {"touching far from origin",
     {Vec3{1e6 + 0.1, 1e6, 1e6}, Vec3{1e6 + 2.1, 1e6, 1e6}, Vec3{1e6 + 0.1, 1e6 + 2, 1e6}},
     {Vec3{1e6 + 0.6, 1e6 + 0.5, 1e6}, Vec3{1e6 + 1, 1e6 + 1, 1e6 + 1}, Vec3{1e6, 1e6 + 1, 1e6 + 1}},
     true},
    {"tilted plane, vertex exactly on it",
     {Vec3{0.1, 0.2, 0.3}, Vec3{1.1, 0.7, 0.3}, Vec3{0.1, 1.2, 1.3}},
     {Vec3{0.1 + 0.5 * 1.0 + 0.25 * 0.0, 0.2 + 0.5 * 0.5 + 0.25 * 1.0, 0.3 + 0.25 * 1.0}, Vec3{5, 5, -5},
      Vec3{5, 6, -5}},
     true},
};

// The same pair must give the same answer in either order, from any starting corner and either winding.
Triangle rotated(const Triangle& t, int shift, bool reversed) {
  Triangle out;
  for (int i = 0; i < 3; ++i) {
    const int k = (i + shift) % 3;
    out[i] = t[reversed ? 2 - k : k];
  }
  return out;
}

TEST(TriangleIntersection, HandMadeCasesInEveryOrderAndWinding) {
  for (const Case& c : kCases) {
    for (int shiftA = 0; shiftA < 3; ++shiftA) {
      for (int shiftB = 0; shiftB < 3; ++shiftB) {
        for (int winding = 0; winding < 4; ++winding) {
          const Triangle a = rotated(c.a, shiftA, winding & 1);
          const Triangle b = rotated(c.b, shiftB, winding & 2);
          EXPECT_EQ(trianglesIntersect(a.data(), b.data()), c.meet) << c.name;
          EXPECT_EQ(trianglesIntersect(b.data(), a.data()), c.meet) << c.name << " (swapped)";
        }
      }
    }
  }
}

// Small integer coordinates make every product exact in int64, so this separating-axis test is exact:
// the triangles are apart exactly when some candidate axis strictly separates their projections. For
// triangles with area the candidates are both normals, the nine edge-edge cross products and, for the
// coplanar case, each normal crossed with each edge.
struct IVec {
  int64_t x = 0, y = 0, z = 0;
};
IVec sub(IVec a, IVec b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
IVec cross(IVec a, IVec b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
int64_t dot(IVec a, IVec b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
bool isZero(IVec a) {
  return a.x == 0 && a.y == 0 && a.z == 0;
}

bool separatedAlong(IVec axis, const IVec* a, const IVec* b) {
  if (isZero(axis)) return false;
  int64_t loA = dot(axis, a[0]), hiA = loA, loB = dot(axis, b[0]), hiB = loB;
  for (int i = 1; i < 3; ++i) {
    loA = std::min(loA, dot(axis, a[i]));
    hiA = std::max(hiA, dot(axis, a[i]));
    loB = std::min(loB, dot(axis, b[i]));
    hiB = std::max(hiB, dot(axis, b[i]));
  }
  return hiA < loB || hiB < loA;
}

bool satIntersect(const IVec* a, const IVec* b) {
  const IVec ea[3] = {sub(a[1], a[0]), sub(a[2], a[1]), sub(a[0], a[2])};
  const IVec eb[3] = {sub(b[1], b[0]), sub(b[2], b[1]), sub(b[0], b[2])};
  const IVec na = cross(ea[0], ea[1]), nb = cross(eb[0], eb[1]);
  if (separatedAlong(na, a, b) || separatedAlong(nb, a, b)) return false;
  for (int i = 0; i < 3; ++i) {
    if (separatedAlong(cross(na, ea[i]), a, b) || separatedAlong(cross(nb, eb[i]), a, b)) return false;
    for (int j = 0; j < 3; ++j) {
      if (separatedAlong(cross(ea[i], eb[j]), a, b)) return false;
    }
  }
  return true;
}

TEST(TriangleIntersection, AgreesWithIntegerSeparatingAxesOnSmallGrids) {
  std::mt19937 rng(20240611);
  int meetings = 0, coplanarPairs = 0, checked = 0;
  for (int range : {1, 2, 4}) {
    std::uniform_int_distribution<int> coordinate(-range, range);
    for (int n = 0; n < 12000; ++n) {
      // Every third pair lies in the tilted plane z = x - y, where coplanar contacts are the rule.
      const bool inPlane = n % 3 == 0;
      IVec ia[3], ib[3];
      for (IVec* t : {ia, ib}) {
        for (int i = 0; i < 3; ++i) {
          t[i] = {coordinate(rng), coordinate(rng), coordinate(rng)};
          if (inPlane) t[i].z = t[i].x - t[i].y;
        }
      }
      const IVec na = cross(sub(ia[1], ia[0]), sub(ia[2], ia[0]));
      const IVec nb = cross(sub(ib[1], ib[0]), sub(ib[2], ib[0]));
      if (isZero(na) || isZero(nb)) continue;
      Triangle a, b;
      for (int i = 0; i < 3; ++i) {
        a[i] = {double(ia[i].x), double(ia[i].y), double(ia[i].z)};
        b[i] = {double(ib[i].x), double(ib[i].y), double(ib[i].z)};
      }
      const bool expected = satIntersect(ia, ib);
      ASSERT_EQ(trianglesIntersect(a.data(), b.data()), expected)
          << "pair " << n << " range " << range << ": (" << ia[0].x << "," << ia[0].y << "," << ia[0].z
          << ") ...";
      meetings += expected;
      coplanarPairs += isZero(cross(na, nb)) && dot(na, sub(ib[0], ia[0])) == 0;
      ++checked;
    }
  }
  // The grids must really produce both answers and plenty of coplanar pairs, or this proves little.
  EXPECT_GT(meetings, checked / 5);
  EXPECT_LT(meetings, checked * 4 / 5);
  EXPECT_GT(coplanarPairs, checked / 5);
}

// Scaling a grid case by a power of two and moving it far off keeps it exact in doubles but pushes the
// plain determinant past its error bound, so the exact fallback decides.
TEST(TriangleIntersection, GridCasesFarFromOriginStillExact) {
  std::mt19937 rng(77);
  std::uniform_int_distribution<int> coordinate(-2, 2);
  const double offset = 1 << 24;
  const double step = 1.0 / 64.0;
  for (int n = 0; n < 4000; ++n) {
    IVec ia[3], ib[3];
    for (IVec* t : {ia, ib}) {
      for (int i = 0; i < 3; ++i) t[i] = {coordinate(rng), coordinate(rng), coordinate(rng)};
    }
    if (isZero(cross(sub(ia[1], ia[0]), sub(ia[2], ia[0]))) ||
        isZero(cross(sub(ib[1], ib[0]), sub(ib[2], ib[0]))))
      continue;
    Triangle a, b;
    for (int i = 0; i < 3; ++i) {
      a[i] = {offset + ia[i].x * step, offset - ia[i].y * step, offset + ia[i].z * step};
      b[i] = {offset + ib[i].x * step, offset - ib[i].y * step, offset + ib[i].z * step};
    }
    IVec ma[3], mb[3];
    for (int i = 0; i < 3; ++i) {
      ma[i] = {ia[i].x, -ia[i].y, ia[i].z};
      mb[i] = {ib[i].x, -ib[i].y, ib[i].z};
    }
    ASSERT_EQ(trianglesIntersect(a.data(), b.data()), satIntersect(ma, mb)) << "pair " << n;
  }
}

}  // namespace
