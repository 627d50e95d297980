#include "platform/coldet/tree_search.h"

#include <cmath>

#include "platform/coldet/triangle_intersection.h"

namespace {

// Median splits keep each tree under 40 levels for any count that fits in memory; the descent never holds
// more pairs than the two depths together.
constexpr int kStackSize = 256;

struct NodePair {
  int32_t a = 0;
  int32_t b = 0;
};

// Rounding in a dot product stays below a few units of 2^-53 of the sum of its magnitudes.
constexpr double kSlackScale = 1e-10;

void placedCorners(const BoundingTree& tree, Pose& pose, int32_t triangle, Vec3* corners) {
  for (int i = 0; i < 3; ++i) corners[i] = pose.vertex(tree.corners[3 * triangle + i]);
}

double dot(const double* n, const Vec3& p) {
  return n[0] * p.x + n[1] * p.y + n[2] * p.z;
}
// Plain comparisons: std::fmax is an out-of-line call for its NaN rules, and no NaN reaches here.
double larger(double x, double y) {
  return x > y ? x : y;
}
double smaller(double x, double y) {
  return x < y ? x : y;
}

// Does the triangle's plane (as far as rounding lets its normal be known) leave the whole box on one side?
// Any direction is a fair separating axis, so the rounded normal serves; the slack only has to cover the
// rounding of the projections, which a wide margin does.
bool planeSeparates(const Vec3* t, const Box& box) {
  const double u[3] = {t[1].x - t[0].x, t[1].y - t[0].y, t[1].z - t[0].z};
  const double v[3] = {t[2].x - t[0].x, t[2].y - t[0].y, t[2].z - t[0].z};
  const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  const double d0 = dot(n, t[0]), d1 = dot(n, t[1]), d2 = dot(n, t[2]);
  const double triangleLo = smaller(d0, smaller(d1, d2)), triangleHi = larger(d0, larger(d1, d2));
  const double centre[3] = {0.5 * (box.lo.x + box.hi.x), 0.5 * (box.lo.y + box.hi.y),
                            0.5 * (box.lo.z + box.hi.z)};
  const double half[3] = {0.5 * (box.hi.x - box.lo.x), 0.5 * (box.hi.y - box.lo.y),
                          0.5 * (box.hi.z - box.lo.z)};
  const double a[3] = {std::fabs(n[0]), std::fabs(n[1]), std::fabs(n[2])};
  const double middle = n[0] * centre[0] + n[1] * centre[1] + n[2] * centre[2];
  const double radius = a[0] * half[0] + a[1] * half[1] + a[2] * half[2];
  double magnitude = 0;
  for (int i = 0; i < 3; ++i) {
    const double reach =
        std::fmax(std::fmax(std::fabs(box.lo[i]), std::fabs(box.hi[i])),
                  std::fmax(std::fabs(t[0][i]), std::fmax(std::fabs(t[1][i]), std::fabs(t[2][i]))));
    magnitude += a[i] * reach;
  }
  const double slack = kSlackScale * magnitude;
  return middle - radius > triangleHi + slack || middle + radius < triangleLo - slack;
}

// Every triangle of the leaf has the box beside it, by its own box or by its plane.
bool leafSeparated(const BoundingTree& tree, Pose& pose, const TreeNode& leaf, const Box& box) {
  for (int32_t i = leaf.begin; i < leaf.end; ++i) {
    if (!pose.triangleBox(i).overlaps(box)) continue;
    Vec3 corners[3];
    placedCorners(tree, pose, i, corners);
    if (!planeSeparates(corners, box)) return false;
  }
  return true;
}

bool leavesIntersect(const BoundingTree& a, Pose& pa, const TreeNode& leafA, const BoundingTree& b, Pose& pb,
                     const TreeNode& leafB, const Box& boxB, TrianglePair& found) {
  // Fitted once here rather than once per triangle of leaf A.
  Box trianglesB[BoundingTree::kLeafSize];
  for (int32_t j = leafB.begin; j < leafB.end; ++j) trianglesB[j - leafB.begin] = pb.triangleBox(j);
  for (int32_t i = leafA.begin; i < leafA.end; ++i) {
    const Box triangleA = pa.triangleBox(i);
    if (!triangleA.overlaps(boxB)) continue;
    Vec3 cornersA[3];
    placedCorners(a, pa, i, cornersA);
    for (int32_t j = leafB.begin; j < leafB.end; ++j) {
      if (!triangleA.overlaps(trianglesB[j - leafB.begin])) continue;
      Vec3 cornersB[3];
      placedCorners(b, pb, j, cornersB);
      if (trianglesIntersect(cornersA, cornersB)) {
        found = {i, j};
        return true;
      }
    }
  }
  return false;
}

}  // namespace

bool placedPairIntersects(const BoundingTree& a, Pose& pa, const BoundingTree& b, Pose& pb,
                          TrianglePair pair) {
  if (pair.a < 0 || pair.b < 0 || std::size_t(pair.a) >= a.triangleCount() ||
      std::size_t(pair.b) >= b.triangleCount() || !pa.isFinite() || !pb.isFinite()) {
    return false;
  }
  if (!pa.triangleBox(pair.a).overlaps(pb.triangleBox(pair.b))) return false;
  Vec3 cornersA[3], cornersB[3];
  placedCorners(a, pa, pair.a, cornersA);
  placedCorners(b, pb, pair.b, cornersB);
  return trianglesIntersect(cornersA, cornersB);
}

bool placedTreesIntersect(const BoundingTree& a, Pose& pa, const BoundingTree& b, Pose& pb,
                          TrianglePair* found) {
  if (a.empty() || b.empty() || !pa.isFinite() || !pb.isFinite()) return false;
  TrianglePair pairFound;
  NodePair stack[kStackSize];
  int top = 0;
  stack[top++] = {0, 0};
  while (top > 0) {
    const NodePair pair = stack[--top];
    const Box boxA = pa.nodeBox(pair.a);
    const Box boxB = pb.nodeBox(pair.b);
    if (!boxA.overlaps(boxB)) continue;
    const TreeNode& nodeA = a.nodes[pair.a];
    const TreeNode& nodeB = b.nodes[pair.b];
    if (nodeA.isLeaf() && leafSeparated(a, pa, nodeA, boxB)) continue;
    if (nodeB.isLeaf() && leafSeparated(b, pb, nodeB, boxA)) continue;
    if (nodeA.isLeaf() && nodeB.isLeaf()) {
      if (leavesIntersect(a, pa, nodeA, b, pb, nodeB, boxB, pairFound)) {
        if (found) *found = pairFound;
        return true;
      }
      continue;
    }
    // Open the bigger box: it is the one whose children are most likely to fall away.
    const bool openA = !nodeA.isLeaf() && (nodeB.isLeaf() || boxA.extent() >= boxB.extent());
    if (openA) {
      stack[top++] = {nodeA.right, pair.b};
      stack[top++] = {pair.a + 1, pair.b};
    } else {
      stack[top++] = {pair.a, nodeB.right};
      stack[top++] = {pair.a, pair.b + 1};
    }
  }
  return false;
}
