/*
 * Records a placement cheaply and computes boxes and corners only when they are asked for. Large
 * nodes get their model-space box transformed, while small ones are fitted by a recursion that
 * ends in the placed corners of single triangles. Corners and fitted inner boxes are stamped with
 * the generation that computed them, so taking a new placement outdates them all by raising one
 * counter. A placement must be set before any box or corner is read.
 */
#include "platform/coldet/pose.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Rounding in placing a point or a box is a few units of 2^-53 of the magnitudes involved; a margin of
// 1e-12 of them covers it a thousand times over and loosens no box noticeably.
constexpr double kMarginScale = 1e-12;

}  // namespace

Vec3 placePoint(const float* m, const float* p) {
  const double x = p[0], y = p[1], z = p[2];
  return {double(m[0]) * x + double(m[4]) * y + double(m[8]) * z + double(m[12]),
          double(m[1]) * x + double(m[5]) * y + double(m[9]) * z + double(m[13]),
          double(m[2]) * x + double(m[6]) * y + double(m[10]) * z + double(m[14])};
}

void Pose::set(const BoundingTree& tree, const float* matrix) {
  tree_ = &tree;
  std::memcpy(matrix_, matrix, sizeof(matrix_));
  finite_ = true;
  for (int i = 0; i < 3; ++i) {
    double magnitude = std::fabs(double(matrix[12 + i]));
    for (int j = 0; j < 3; ++j) {
      linear_[i][j] = matrix[4 * j + i];
      absLinear_[i][j] = std::fabs(linear_[i][j]);
      // Bounds the terms summed for row i: translation 10, row (1, 0, 0) and reach[0] = 5 give 15,
      // hence a margin of 1.5e-11.
      magnitude += absLinear_[i][j] * tree.reach[j];
      finite_ = finite_ && std::isfinite(linear_[i][j]);
    }
    translation_[i] = matrix[12 + i];
    finite_ = finite_ && std::isfinite(translation_[i]);
    margin_[i] = kMarginScale * magnitude;
  }
  const std::size_t fittedCount = static_cast<std::size_t>(tree.fittedCount);
  // Only the sizes matter here: for another tree with equal sizes the arrays stay, and the raised
  // generation makes their contents stale.
  if (vertices_.size() != tree.vertexCount() || fitted_.size() != fittedCount) {
    vertices_.assign(tree.vertexCount(), PlacedVertex{});
    fitted_.assign(fittedCount, Box{});
    generation_ = 0;
  }
  ++generation_;
  if (generation_ <= 1) {
    // First use, or the counter wrapped: no stamp may match by accident.
    generation_ = 1;
    for (PlacedVertex& vertex : vertices_) vertex.stamp = 0;
    fittedStamps_.assign(fittedCount, 0);
  }
}

Box Pose::nodeBox(int32_t node) {
  return tree_->nodes[node].size() <= BoundingTree::kFittedSize ? fittedBox(node) : carriedBox(node);
}

Box Pose::triangleBox(int32_t triangle) {
  Box box;
  const Vec3& a = vertex(tree_->corners[3 * triangle]);
  const Vec3& b = vertex(tree_->corners[3 * triangle + 1]);
  const Vec3& c = vertex(tree_->corners[3 * triangle + 2]);
  if (!a.isFinite() || !b.isFinite() || !c.isFinite()) return box;
  box.add(a);
  box.add(b);
  box.add(c);
  return box;
}

Box Pose::carriedBox(int32_t node) const {
  // For a node above kFittedSize the slot indexes the tree's boxes; for a smaller inner node it
  // indexes fitted_, so the size check in nodeBox must come first.
  const NodeBox& local = tree_->boxes[tree_->nodes[node].slot];
  Box box;
  if (local.isEmpty()) return box;
  double centre[3], half[3];
  for (int i = 0; i < 3; ++i) {
    centre[i] = translation_[i] + linear_[i][0] * local.centre[0] + linear_[i][1] * local.centre[1] +
                linear_[i][2] * local.centre[2];
    // Absolute values let each local half extent count at its worst sign: row (0.6, -0.8, 0) with
    // halves (1, 2, 5) gives 0.6 + 1.6 = 2.2 before the margin.
    half[i] = absLinear_[i][0] * local.half[0] + absLinear_[i][1] * local.half[1] +
              absLinear_[i][2] * local.half[2] + margin_[i];
  }
  box.lo = {centre[0] - half[0], centre[1] - half[1], centre[2] - half[2]};
  box.hi = {centre[0] + half[0], centre[1] + half[1], centre[2] + half[2]};
  return box;
}

Box Pose::fittedBox(int32_t node) {
  const TreeNode& n = tree_->nodes[node];
  Box box;
  if (n.isLeaf()) {
    for (int32_t t = n.begin; t < n.end; ++t) box.add(triangleBox(t));
    return box;
  }
  if (fittedStamps_[n.slot] == generation_) return fitted_[n.slot];
  box = fittedBox(node + 1);
  box.add(fittedBox(n.right));
  fitted_[n.slot] = box;
  fittedStamps_[n.slot] = generation_;
  return box;
}
