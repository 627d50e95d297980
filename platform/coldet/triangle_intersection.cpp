#include "platform/coldet/triangle_intersection.h"

#include <cmath>

#include "platform/coldet/exact_predicates.h"

// Every decision below is a sign of an exact orientation, never a computed intersection point: that is
// what keeps contacts (a shared vertex, a vertex on a face, coplanar edges) reported as contacts.
//
// Two convex sets meet exactly when the boundary of one meets the other, so two triangles meet when an
// edge of one meets the other triangle. An edge crossing a triangle's plane meets the triangle when the
// edge's line passes on the same side of all three of its edges (the Pluecker signs agree, zero allowed).

namespace {

constexpr int kNoAxis = -1;

struct Point2 {
  double x = 0.0;
  double y = 0.0;
};

// Drops one coordinate axis; on a plane the axis does not lie in, this keeps every incidence as it was.
Point2 project(const Vec3& p, int droppedAxis) {
  return {p[(droppedAxis + 1) % 3], p[(droppedAxis + 2) % 3]};
}

int orient(const Point2& a, const Point2& b, const Point2& c) {
  return orient2d(a.x, a.y, b.x, b.y, c.x, c.y);
}

bool hasBothSigns(int s0, int s1, int s2) {
  return (s0 > 0 || s1 > 0 || s2 > 0) && (s0 < 0 || s1 < 0 || s2 < 0);
}

// The axis whose projection keeps the triangle's area, preferring the one that keeps the most of it;
// kNoAxis when the triangle has no area at all (all its corners on one line or one point).
int projectionAxis(const Vec3* t) {
  const double ux = t[1].x - t[0].x, uy = t[1].y - t[0].y, uz = t[1].z - t[0].z;
  const double vx = t[2].x - t[0].x, vy = t[2].y - t[0].y, vz = t[2].z - t[0].z;
  const double normal[3] = {std::fabs(uy * vz - uz * vy), std::fabs(uz * vx - ux * vz),
                            std::fabs(ux * vy - uy * vx)};
  int order[3] = {0, 1, 2};
  for (int i = 0; i < 2; ++i) {
    for (int j = i + 1; j < 3; ++j) {
      if (normal[order[j]] > normal[order[i]]) {
        const int swap = order[i];
        order[i] = order[j];
        order[j] = swap;
      }
    }
  }
  for (int axis : order) {
    if (orient(project(t[0], axis), project(t[1], axis), project(t[2], axis)) != 0) return axis;
  }
  return kNoAxis;
}

// p lies on the line through a and b; is it between them?
bool withinSpan(const Point2& a, const Point2& b, const Point2& p) {
  return std::fmin(a.x, b.x) <= p.x && p.x <= std::fmax(a.x, b.x) && std::fmin(a.y, b.y) <= p.y &&
         p.y <= std::fmax(a.y, b.y);
}

bool segmentsIntersect2(const Point2& p, const Point2& q, const Point2& r, const Point2& s) {
  const int d1 = orient(r, s, p), d2 = orient(r, s, q), d3 = orient(p, q, r), d4 = orient(p, q, s);
  if (d1 * d2 < 0 && d3 * d4 < 0) return true;
  return (d1 == 0 && withinSpan(r, s, p)) || (d2 == 0 && withinSpan(r, s, q)) ||
         (d3 == 0 && withinSpan(p, q, r)) || (d4 == 0 && withinSpan(p, q, s));
}

bool pointInTriangle2(const Point2& p, const Point2* t) {
  if (orient(t[0], t[1], t[2]) != 0)
    return !hasBothSigns(orient(t[0], t[1], p), orient(t[1], t[2], p), orient(t[2], t[0], p));
  return segmentsIntersect2(p, p, t[0], t[1]) || segmentsIntersect2(p, p, t[1], t[2]) ||
         segmentsIntersect2(p, p, t[2], t[0]);
}

bool segmentTriangle2(const Point2& p, const Point2& q, const Point2* t) {
  return pointInTriangle2(p, t) || pointInTriangle2(q, t) || segmentsIntersect2(p, q, t[0], t[1]) ||
         segmentsIntersect2(p, q, t[1], t[2]) || segmentsIntersect2(p, q, t[2], t[0]);
}

void projectTriangle(const Vec3* t, int axis, Point2* out) {
  for (int i = 0; i < 3; ++i) out[i] = project(t[i], axis);
}

bool coplanarTrianglesIntersect(const Vec3* a, const Vec3* b, int axis) {
  Point2 a2[3], b2[3];
  projectTriangle(a, axis, a2);
  projectTriangle(b, axis, b2);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      if (segmentsIntersect2(a2[i], a2[(i + 1) % 3], b2[j], b2[(j + 1) % 3])) return true;
    }
  }
  return pointInTriangle2(a2[0], b2) || pointInTriangle2(b2[0], a2);
}

// Two coplanar segments meet exactly when they meet in all three axis projections: one of those keeps
// their plane intact and the others can only add false contacts, never lose one.
bool segmentsIntersect3(const Vec3& p, const Vec3& q, const Vec3& r, const Vec3& s) {
  if (orient3d(p, q, r, s) != 0) return false;
  for (int axis = 0; axis < 3; ++axis) {
    if (!segmentsIntersect2(project(p, axis), project(q, axis), project(r, axis), project(s, axis)))
      return false;
  }
  return true;
}

// Segment pq against the triangle t whose area survives dropping `axis`; sp and sq are the sides of p and q.
bool segmentMeetsPlanarTriangle(const Vec3& p, const Vec3& q, const Vec3* t, int axis, int sp, int sq) {
  if (sp * sq > 0) return false;
  if (sp == 0 && sq == 0) {
    Point2 t2[3];
    projectTriangle(t, axis, t2);
    return segmentTriangle2(project(p, axis), project(q, axis), t2);
  }
  return !hasBothSigns(orient3d(p, q, t[0], t[1]), orient3d(p, q, t[1], t[2]), orient3d(p, q, t[2], t[0]));
}

bool segmentMeetsTriangle(const Vec3& p, const Vec3& q, const Vec3* t, int axis) {
  if (axis == kNoAxis) {
    return segmentsIntersect3(p, q, t[0], t[1]) || segmentsIntersect3(p, q, t[1], t[2]) ||
           segmentsIntersect3(p, q, t[2], t[0]);
  }
  return segmentMeetsPlanarTriangle(p, q, t, axis, orient3d(t[0], t[1], t[2], p),
                                    orient3d(t[0], t[1], t[2], q));
}

// At least one of the triangles has no area; such a triangle is the union of its edges.
bool degenerateTrianglesIntersect(const Vec3* a, int axisA, const Vec3* b, int axisB) {
  const Vec3* flat = axisA == kNoAxis ? a : b;
  const Vec3* other = axisA == kNoAxis ? b : a;
  const int otherAxis = axisA == kNoAxis ? axisB : axisA;
  for (int i = 0; i < 3; ++i) {
    if (segmentMeetsTriangle(flat[i], flat[(i + 1) % 3], other, otherAxis)) return true;
  }
  return false;
}

bool allFinite(const Vec3* t) {
  return t[0].isFinite() && t[1].isFinite() && t[2].isFinite();
}

bool strictlyOneSide(const int* s) {
  return (s[0] > 0 && s[1] > 0 && s[2] > 0) || (s[0] < 0 && s[1] < 0 && s[2] < 0);
}

// orient3d(a[i], a[i+1], b[j], b[j+1]), worked out once: it serves edge i of a against triangle b and, since
// swapping the two point pairs keeps the sign, edge j of b against triangle a.
class EdgePairSigns {
 public:
  EdgePairSigns(const Vec3* a, const Vec3* b) : a_(a), b_(b) {}
  int operator()(int i, int j) {
    int& sign = signs_[i][j];
    if (sign == kUnknown) sign = orient3d(a_[i], a_[(i + 1) % 3], b_[j], b_[(j + 1) % 3]);
    return sign;
  }

 private:
  static constexpr int kUnknown = 2;
  const Vec3* a_;
  const Vec3* b_;
  int signs_[3][3] = {
      {kUnknown, kUnknown, kUnknown}, {kUnknown, kUnknown, kUnknown}, {kUnknown, kUnknown, kUnknown}};
};

// Does an edge of `edges` (sides sides[k] of the other triangle's plane) meet the other triangle?
template <typename LineSigns>
bool edgesMeetTriangle(const Vec3* edges, const int* sides, const Vec3* triangle, int axis,
                       LineSigns lineSigns) {
  for (int k = 0; k < 3; ++k) {
    const int sp = sides[k], sq = sides[(k + 1) % 3];
    if (sp * sq > 0) continue;
    if (sp == 0 && sq == 0) {
      if (segmentMeetsPlanarTriangle(edges[k], edges[(k + 1) % 3], triangle, axis, 0, 0)) return true;
      continue;
    }
    if (!hasBothSigns(lineSigns(0, k), lineSigns(1, k), lineSigns(2, k))) return true;
  }
  return false;
}

}  // namespace

bool trianglesIntersect(const Vec3* a, const Vec3* b) {
  if (!allFinite(a) || !allFinite(b)) return false;
  // Most pairs that reach here lie apart with one triangle wholly on one side of the other's plane. All
  // sides come out zero against a triangle without area, so this never rejects on its account.
  int sidesOfB[3];
  for (int j = 0; j < 3; ++j) sidesOfB[j] = orient3d(a[0], a[1], a[2], b[j]);
  if (strictlyOneSide(sidesOfB)) return false;
  int sidesOfA[3];
  for (int i = 0; i < 3; ++i) sidesOfA[i] = orient3d(b[0], b[1], b[2], a[i]);
  if (strictlyOneSide(sidesOfA)) return false;

  const int axisA = projectionAxis(a);
  const int axisB = projectionAxis(b);
  if (axisA == kNoAxis || axisB == kNoAxis) return degenerateTrianglesIntersect(a, axisA, b, axisB);
  if (sidesOfB[0] == 0 && sidesOfB[1] == 0 && sidesOfB[2] == 0)
    return coplanarTrianglesIntersect(a, b, axisA);

  EdgePairSigns edgePairs(a, b);
  // Edge k of b against a: the line signs run over the edges i of a.
  if (edgesMeetTriangle(b, sidesOfB, a, axisA, [&](int i, int k) { return edgePairs(i, k); })) return true;
  return edgesMeetTriangle(a, sidesOfA, b, axisB, [&](int j, int k) { return edgePairs(k, j); });
}
