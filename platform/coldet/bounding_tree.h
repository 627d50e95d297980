// The model-space side of a collision model: its distinct vertices, its triangles as corner indices in
// leaf order, and a binary bounding-volume tree of axis-aligned boxes over them. A pose (pose.h) carries
// the boxes into the placed frame when they are visited.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A node covers the triangles [begin, end) in leaf order. An inner node has its left child right after it
// and its right child at `right`; a leaf has no right child (0, the root's index).
struct TreeNode {
  int32_t begin = 0;
  int32_t end = 0;
  int32_t right = 0;
  // A big node's model-space box in BoundingTree::boxes; a small inner node's place among the boxes a
  // pose fits (BoundingTree::fittedCount of them); -1 for a leaf, whose box a pose makes from the boxes
  // of its few triangles.
  int32_t slot = -1;

  bool isLeaf() const { return right == 0; }
  int32_t size() const { return end - begin; }
};

// Centre and half extents of a node's box in model space; negative half extents mark a node holding no
// finite triangle, which can never collide.
struct NodeBox {
  double centre[3] = {0, 0, 0};
  double half[3] = {-1, -1, -1};

  bool isEmpty() const { return half[0] < 0; }
};

struct BoundingTree {
  // A node of at most this many triangles gets its placed box fitted to its placed corners (pose.h), so
  // it keeps no model-space box: most nodes are that small, and a box is 48 bytes.
  static constexpr int32_t kFittedSize = 12;
  // The most triangles a leaf holds. Small leaves keep the exact tests few; two to four triangles balance
  // them against node visits.
  static constexpr int32_t kLeafSize = 3;

  std::vector<float> vertices;    // x, y, z of each distinct corner position
  std::vector<uint32_t> corners;  // three vertex indices per triangle, leaf order
  std::vector<TreeNode> nodes;    // pre-order: a parent comes before its children
  std::vector<NodeBox> boxes;     // one per node bigger than kFittedSize, in node order
  int32_t fittedCount = 0;        // inner nodes of at most kFittedSize triangles
  double reach[3] = {0, 0, 0};    // largest |coordinate| of any finite vertex, per axis

  // Replaces the tree by one over `triangleCount` triangles given as nine floats each.
  void build(const float* triangleCorners, std::size_t triangleCount);
  bool empty() const { return nodes.empty(); }
  std::size_t triangleCount() const { return corners.size() / 3; }
  std::size_t vertexCount() const { return vertices.size() / 3; }

 private:
  void fitBoxes();
};
