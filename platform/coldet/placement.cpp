/*
 * Transforms every vertex of the tree first, then fits the node boxes from those placed
 * coordinates in one backward sweep, so an inner node just joins two boxes finished earlier in the
 * same call. Both arrays are sized to the tree each time, which lets one object be reused for
 * another tree.
 */
#include "platform/coldet/placement.h"

Vec3 placePoint(const float* m, const float* p) {
  const double x = p[0], y = p[1], z = p[2];
  return {double(m[0]) * x + double(m[4]) * y + double(m[8]) * z + double(m[12]),
          double(m[1]) * x + double(m[5]) * y + double(m[9]) * z + double(m[13]),
          double(m[2]) * x + double(m[6]) * y + double(m[10]) * z + double(m[14])};
}

void Placement::place(const BoundingTree& tree, const float* matrix) {
  const std::size_t vertexCount = tree.vertices.size() / 3;
  vertices.resize(vertexCount);
  for (std::size_t v = 0; v < vertexCount; ++v) vertices[v] = placePoint(matrix, &tree.vertices[3 * v]);

  boxes.assign(tree.nodes.size(), Box{});
  // Children follow their parent, so a backward sweep meets every child first.
  for (std::size_t n = tree.nodes.size(); n-- > 0;) {
    const TreeNode& node = tree.nodes[n];
    Box& box = boxes[n];
    if (!node.isLeaf()) {
      box = boxes[n + 1];
      box.add(boxes[node.first]);
      continue;
    }
    for (int32_t t = node.first; t < node.first + node.count; ++t) {
      const Vec3& a = vertices[tree.corners[3 * t]];
      const Vec3& b = vertices[tree.corners[3 * t + 1]];
      const Vec3& c = vertices[tree.corners[3 * t + 2]];
      // One bad corner leaves out the whole triangle: it can meet nothing, so its finite corners
      // would only widen the box.
      if (!a.isFinite() || !b.isFinite() || !c.isFinite()) continue;
      box.add(a);
      box.add(b);
      box.add(c);
    }
  }
}
