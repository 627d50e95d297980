/*
 * Places both models' triangles in one common space, each with a box around its placed corners,
 * then tries the pairs and stops at the first that meets. A model without triangles meets nothing.
 */
#include "reference/brute_force_collision.h"

#include <vector>

#include "platform/coldet/box.h"
#include "platform/coldet/pose.h"
#include "platform/coldet/triangle_intersection.h"

namespace {

struct WorldTriangle {
  Vec3 corners[3];
  Box box;
};

std::vector<WorldTriangle> placeAll(const std::vector<float>& triangleCorners, const float* matrix) {
  // Nine floats make a triangle: 18 give two, and corner 2 of triangle 1 starts at float 9 * 1 + 3
  // * 2 = 15. A remainder short of nine is dropped.
  std::vector<WorldTriangle> placed(triangleCorners.size() / 9);
  for (std::size_t t = 0; t < placed.size(); ++t) {
    for (int i = 0; i < 3; ++i) {
      placed[t].corners[i] = placePoint(matrix, &triangleCorners[9 * t + 3 * i]);
      placed[t].box.add(placed[t].corners[i]);
    }
  }
  return placed;
}

}  // namespace

bool bruteForceCollision(const CollisionModel3D& a, const CollisionModel3D& b, const float* otherTransform) {
  const std::vector<WorldTriangle> mine = placeAll(a.triangleCorners(), a.transform());
  const std::vector<WorldTriangle> theirs =
      placeAll(b.triangleCorners(), otherTransform ? otherTransform : b.transform());
  for (const WorldTriangle& s : mine) {
    for (const WorldTriangle& t : theirs) {
      // The boxes hold the very coordinates the test reads, so skipping disjoint ones changes no answer.
      if (s.box.overlaps(t.box) && trianglesIntersect(s.corners, t.corners)) return true;
    }
  }
  return false;
}
