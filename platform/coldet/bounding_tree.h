// The model-space side of a collision model: its distinct vertices, its triangles as corner indices in
// leaf order, and the shape of a binary bounding-volume tree over them. The boxes themselves are kept per
// placement (placement.h), since they are fitted to placed coordinates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A leaf holds triangles [first, first + count); an inner node (count 0) has its left child right after
// it and its right child at `first`.
struct TreeNode {
  int32_t first = 0;
  int32_t count = 0;

  bool isLeaf() const { return count > 0; }
};

struct BoundingTree {
  std::vector<float> vertices;    // x, y, z of each distinct corner position
  std::vector<uint32_t> corners;  // three vertex indices per triangle, leaf order
  std::vector<TreeNode> nodes;    // pre-order: a parent comes before its children

  // Replaces the tree by one over `triangleCount` triangles given as nine floats each.
  void build(const float* triangleCorners, std::size_t triangleCount);
  bool empty() const { return nodes.empty(); }
  std::size_t triangleCount() const { return corners.size() / 3; }
};
