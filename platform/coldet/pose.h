// One placement of a bounding tree. Nothing is refitted up front when a model moves: when the search
// visits a node, a big node's model-space box is carried into the placed frame and grown by a margin far
// above any rounding, and a small node's box is fitted to its placed corners (a carried box of a rotated
// model is loose, and near a contact the small boxes decide how much gets tested). Corners are placed once
// per placement, on first use, by placePoint, exactly as the brute-force check places them.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/coldet/bounding_tree.h"
#include "platform/coldet/box.h"
#include "platform/coldet/vec3.h"

// Places a model-space point by a column-major 4x4 matrix (translation in elements 12..14). The products
// of two floats are exact in double, so only the three sums round, the same way for every caller.
Vec3 placePoint(const float* matrix, const float* point);

class Pose {
 public:
  // Takes the tree's placement; the tree must outlive the pose's use and stay unchanged.
  void set(const BoundingTree& tree, const float* matrix);
  // False when the matrix holds a non-finite value: then every placed corner is non-finite and nothing
  // collides.
  bool isFinite() const { return finite_; }
  // A box that holds every placed finite triangle under `node`.
  Box nodeBox(int32_t node);
  // The placed corner; fitting a box to it needs no margin, since the triangle test reads this very value.
  const Vec3& vertex(uint32_t index) {
    PlacedVertex& placed = vertices_[index];
    if (placed.stamp != generation_) {
      placed.at = placePoint(matrix_, &tree_->vertices[3 * index]);
      placed.stamp = generation_;
    }
    return placed.at;
  }
  // The box of one placed triangle, empty when a corner is not finite. Fitted anew at every call from the
  // placed corners: kept per triangle, the boxes of a course's floor would hold megabytes for the race.
  Box triangleBox(int32_t triangle);

 private:
  Box carriedBox(int32_t node) const;
  Box fittedBox(int32_t node);

  const BoundingTree* tree_ = nullptr;
  float matrix_[16] = {};
  double linear_[3][3] = {};  // row i, column j
  double absLinear_[3][3] = {};
  double translation_[3] = {};
  double margin_[3] = {};
  bool finite_ = false;
  uint32_t generation_ = 0;  // caches below are valid where their stamp equals it
  // A corner and its stamp side by side: a triangle's box reads three of them, one memory line each.
  struct PlacedVertex {
    Vec3 at;
    uint32_t stamp = 0;
  };
  std::vector<PlacedVertex> vertices_;
  std::vector<Box> fitted_;  // by the slot of a small inner node
  std::vector<uint32_t> fittedStamps_;
};
