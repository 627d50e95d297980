#include "platform/coldet/tree_search.h"

#include "platform/coldet/triangle_intersection.h"

namespace {

// Median splits keep each tree under 40 levels for any count that fits in memory; the descent never holds
// more pairs than the two depths together.
constexpr int kStackSize = 256;

struct NodePair {
  int32_t a = 0;
  int32_t b = 0;
};

struct PlacedTriangle {
  Vec3 corners[3];
  Box box;

  PlacedTriangle(const BoundingTree& tree, const Placement& placement, int32_t t) {
    for (int i = 0; i < 3; ++i) {
      corners[i] = placement.vertices[tree.corners[3 * t + i]];
      box.add(corners[i]);
    }
  }
};

bool leavesIntersect(const BoundingTree& a, const Placement& pa, const TreeNode& leafA, const BoundingTree& b,
                     const Placement& pb, const TreeNode& leafB, const Box& boxB) {
  for (int32_t i = leafA.first; i < leafA.first + leafA.count; ++i) {
    const PlacedTriangle ta(a, pa, i);
    if (!ta.box.overlaps(boxB)) continue;
    for (int32_t j = leafB.first; j < leafB.first + leafB.count; ++j) {
      const PlacedTriangle tb(b, pb, j);
      if (ta.box.overlaps(tb.box) && trianglesIntersect(ta.corners, tb.corners)) return true;
    }
  }
  return false;
}

}  // namespace

bool placedTreesIntersect(const BoundingTree& a, const Placement& pa, const BoundingTree& b,
                          const Placement& pb) {
  if (a.empty() || b.empty()) return false;
  NodePair stack[kStackSize];
  int top = 0;
  stack[top++] = {0, 0};
  while (top > 0) {
    const NodePair pair = stack[--top];
    const Box& boxA = pa.boxes[pair.a];
    const Box& boxB = pb.boxes[pair.b];
    if (!boxA.overlaps(boxB)) continue;
    const TreeNode& nodeA = a.nodes[pair.a];
    const TreeNode& nodeB = b.nodes[pair.b];
    if (nodeA.isLeaf() && nodeB.isLeaf()) {
      if (leavesIntersect(a, pa, nodeA, b, pb, nodeB, boxB)) return true;
      continue;
    }
    // Open the bigger box: it is the one whose children are most likely to fall away.
    const bool openA = !nodeA.isLeaf() && (nodeB.isLeaf() || boxA.extent() >= boxB.extent());
    if (openA) {
      stack[top++] = {nodeA.first, pair.b};
      stack[top++] = {pair.a + 1, pair.b};
    } else {
      stack[top++] = {pair.a, nodeB.first};
      stack[top++] = {pair.a, pair.b + 1};
    }
  }
  return false;
}
