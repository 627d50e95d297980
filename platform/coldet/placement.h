// A bounding tree fitted to one placement of its model: the placed vertices and a box per tree node.
// Boxes are fitted to exactly the coordinates the triangle test later sees, so pruning by them can never
// drop a pair that the test would find touching.
#pragma once

#include <vector>

#include "platform/coldet/bounding_tree.h"
#include "platform/coldet/box.h"
#include "platform/coldet/vec3.h"

// Places a model-space point by a column-major 4x4 matrix (translation in elements 12..14). The products
// of two floats are exact in double, so only the three sums round, the same way for every caller.
Vec3 placePoint(const float* matrix, const float* point);

struct Placement {
  std::vector<Vec3> vertices;  // placed BoundingTree::vertices
  std::vector<Box> boxes;      // one per BoundingTree node; empty where all triangles are non-finite

  void place(const BoundingTree& tree, const float* matrix);
};
