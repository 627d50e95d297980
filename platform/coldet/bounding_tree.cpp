/*
 * Turns a loose list of triangles into shared vertices, a pre-order tree of triangle ranges and
 * the boxes of its bigger nodes. build() first merges equal corners, then TreeBuilder orders
 * triangle numbers by centroid, and that order decides how the vertex indices are laid out.
 * fitBoxes() comes last because it reads the vertices, indices and nodes together. Triangles with
 * a NaN or infinite corner keep their place in the tree but add nothing to a box.
 */
#include "platform/coldet/bounding_tree.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

struct CornerKey {
  std::array<uint32_t, 3> bits{};
  uint32_t corner = 0;
};

// Merges corners with bit-identical positions, so each position is placed once per transform.
void collectVertices(const float* triangleCorners, std::size_t cornerCount, std::vector<float>& vertices,
                     std::vector<uint32_t>& cornerVertex) {
  std::vector<CornerKey> keys(cornerCount);
  for (std::size_t c = 0; c < cornerCount; ++c) {
    std::memcpy(keys[c].bits.data(), triangleCorners + 3 * c, sizeof(float) * 3);
    keys[c].corner = static_cast<uint32_t>(c);
  }
  std::sort(keys.begin(), keys.end(), [](const CornerKey& l, const CornerKey& r) { return l.bits < r.bits; });
  cornerVertex.assign(cornerCount, 0);
  vertices.clear();
  for (std::size_t k = 0; k < cornerCount; ++k) {
    // Equal keys now stand together, so only the first of a run adds a vertex: positions A, A, B
    // get indices 0, 0, 1.
    if (k == 0 || keys[k].bits != keys[k - 1].bits) {
      const float* p = triangleCorners + 3 * keys[k].corner;
      vertices.insert(vertices.end(), p, p + 3);
    }
    cornerVertex[keys[k].corner] = static_cast<uint32_t>(vertices.size() / 3 - 1);
  }
}

// Splitting positions: the centroids, with non-finite values pinned to 0 so the ordering stays a strict weak
// order.
std::vector<std::array<double, 3>> centroidsOf(const float* triangleCorners, std::size_t triangleCount) {
  std::vector<std::array<double, 3>> centroids(triangleCount);
  for (std::size_t t = 0; t < triangleCount; ++t) {
    const float* c = triangleCorners + 9 * t;
    for (int axis = 0; axis < 3; ++axis) {
      // The sum is three times the centroid, which changes neither the order nor the choice of
      // widest axis. In double, three finite floats cannot overflow, so only a non-finite corner
      // leads to the 0.
      const double sum = double(c[axis]) + double(c[3 + axis]) + double(c[6 + axis]);
      centroids[t][axis] = std::isfinite(sum) ? sum : 0.0;
    }
  }
  return centroids;
}

class TreeBuilder {
 public:
  TreeBuilder(const std::vector<std::array<double, 3>>& centroids, std::vector<TreeNode>& nodes)
      : centroids_(centroids), nodes_(nodes) {
    order_.resize(centroids.size());
    for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = static_cast<uint32_t>(i);
  }

  // Median split along the widest spread of centroids: depth stays near log2(n), whatever the input.
  void buildNode(std::size_t begin, std::size_t end) {
    // Kept as an index, since the pushes further down may move the nodes and leave a reference
    // dangling.
    const std::size_t index = nodes_.size();
    nodes_.push_back({static_cast<int32_t>(begin), static_cast<int32_t>(end), 0});
    if (end - begin <= static_cast<std::size_t>(BoundingTree::kLeafSize)) return;
    const int axis = widestAxis(begin, end);
    // A node split here holds at least 4 triangles, so neither half is empty, even when all
    // centroids are equal: 7 triangles go 3 and 4.
    const std::size_t middle = begin + (end - begin) / 2;
    std::nth_element(order_.begin() + begin, order_.begin() + middle, order_.begin() + end,
                     [&](uint32_t l, uint32_t r) { return centroids_[l][axis] < centroids_[r][axis]; });
    buildNode(begin, middle);
    const std::size_t right = nodes_.size();
    buildNode(middle, end);
    nodes_[index].right = static_cast<int32_t>(right);
  }

  const std::vector<uint32_t>& order() const { return order_; }

 private:
  int widestAxis(std::size_t begin, std::size_t end) const {
    std::array<double, 3> lo = centroids_[order_[begin]], hi = lo;
    for (std::size_t i = begin; i < end; ++i) {
      for (int axis = 0; axis < 3; ++axis) {
        lo[axis] = std::min(lo[axis], centroids_[order_[i]][axis]);
        hi[axis] = std::max(hi[axis], centroids_[order_[i]][axis]);
      }
    }
    int widest = 0;
    for (int axis = 1; axis < 3; ++axis) {
      if (hi[axis] - lo[axis] > hi[widest] - lo[widest]) widest = axis;
    }
    return widest;
  }

  const std::vector<std::array<double, 3>>& centroids_;
  std::vector<TreeNode>& nodes_;
  std::vector<uint32_t> order_;
};

// Centre and half extents of the bounds lo x, y, z, hi x, y, z; empty when they hold nothing.
NodeBox boxOf(const std::array<double, 6>& b) {
  NodeBox box;
  // Only bounds that nothing was added to are still inverted; a flat box has lo equal to hi and
  // passes with a half extent of 0.
  if (b[0] > b[3]) return box;
  for (int axis = 0; axis < 3; ++axis) {
    box.centre[axis] = 0.5 * (b[axis] + b[3 + axis]);
    box.half[axis] = 0.5 * (b[3 + axis] - b[axis]);
  }
  return box;
}

bool finiteCorners(const float* p) {
  for (int i = 0; i < 9; ++i) {
    if (!std::isfinite(p[i])) return false;
  }
  return true;
}

}  // namespace

void BoundingTree::fitBoxes() {
  const std::size_t count = nodes.size();
  std::vector<std::array<double, 6>> bounds(count);
  reach[0] = reach[1] = reach[2] = 0;
  const double inf = std::numeric_limits<double>::infinity();
  // Children follow their parent, so a backward sweep meets every child first.
  for (std::size_t n = count; n-- > 0;) {
    std::array<double, 6>& b = bounds[n];
    // Inverted bounds are neutral for min and max, so a child without a finite triangle leaves its
    // parent's box alone.
    b = {inf, inf, inf, -inf, -inf, -inf};
    const TreeNode& node = nodes[n];
    if (!node.isLeaf()) {
      for (std::size_t child : {n + 1, std::size_t(node.right)}) {
        for (int axis = 0; axis < 3; ++axis) {
          b[axis] = std::min(b[axis], bounds[child][axis]);
          b[3 + axis] = std::max(b[3 + axis], bounds[child][3 + axis]);
        }
      }
    }
    for (int32_t t = node.begin; node.isLeaf() && t < node.end; ++t) {
      float p[9];
      for (int k = 0; k < 3; ++k) std::copy_n(&vertices[3 * corners[3 * t + k]], 3, p + 3 * k);
      if (!finiteCorners(p)) continue;
      for (int k = 0; k < 9; ++k) {
        b[k % 3] = std::min(b[k % 3], double(p[k]));
        b[3 + k % 3] = std::max(b[3 + k % 3], double(p[k]));
        reach[k % 3] = std::max(reach[k % 3], std::fabs(double(p[k])));
      }
    }
  }
  boxes.clear();
  fittedCount = 0;
  // A second, forward pass hands out slots in node order: with 14 triangles the root gets box 0,
  // its halves of 7 get fitted places 0 and 2, and their inner nodes of 4 get 1 and 3; leaves keep
  // -1.
  for (std::size_t n = 0; n < count; ++n) {
    if (nodes[n].size() > kFittedSize) {
      nodes[n].slot = static_cast<int32_t>(boxes.size());
      boxes.push_back(boxOf(bounds[n]));
    } else if (!nodes[n].isLeaf()) {
      nodes[n].slot = fittedCount++;
    }
  }
  boxes.shrink_to_fit();
}

void BoundingTree::build(const float* triangleCorners, std::size_t triangleCount) {
  std::vector<uint32_t> cornerVertex;
  collectVertices(triangleCorners, triangleCount * 3, vertices, cornerVertex);
  nodes.clear();
  corners.clear();
  boxes.clear();
  fittedCount = 0;
  reach[0] = reach[1] = reach[2] = 0;
  if (triangleCount == 0) return;
  // An estimate, not a bound: 8 triangles split into 4 and 4, then into twos, make 7 nodes where
  // this reserves 6.
  nodes.reserve(2 * triangleCount / BoundingTree::kLeafSize + 1);
  const std::vector<std::array<double, 3>> centroids = centroidsOf(triangleCorners, triangleCount);
  TreeBuilder builder(centroids, nodes);
  builder.buildNode(0, triangleCount);
  corners.reserve(triangleCount * 3);
  for (uint32_t t : builder.order()) {
    // Corner numbers still follow the input, so triangle 2 takes entries 6 to 8 of cornerVertex,
    // in their given order.
    corners.insert(corners.end(), cornerVertex.begin() + 3 * t, cornerVertex.begin() + 3 * t + 3);
  }
  fitBoxes();
  // The tree lives as long as its model; growth slack would too.
  nodes.shrink_to_fit();
  vertices.shrink_to_fit();
}
