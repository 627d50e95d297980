// The simultaneous descent of two placed bounding trees down to the exact triangle test.
#pragma once

#include <cstdint>

#include "platform/coldet/bounding_tree.h"
#include "platform/coldet/pose.h"

// Two triangles, by their leaf-order indices in tree a and tree b.
struct TrianglePair {
  int32_t a = -1;
  int32_t b = -1;
};

// True when some triangle of tree a, placed by pa, meets some triangle of tree b, placed by pb (which may
// be the same pose). Stops at the first pair found and reports it through `found` when given.
bool placedTreesIntersect(const BoundingTree& a, Pose& pa, const BoundingTree& b, Pose& pb,
                          TrianglePair* found = nullptr);

// True when the given pair exists in both trees and its triangles meet as placed.
bool placedPairIntersects(const BoundingTree& a, Pose& pa, const BoundingTree& b, Pose& pb,
                          TrianglePair pair);
