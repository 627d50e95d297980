// Whether a mesh's triangles wrap a solid with every front facing outwards. Seen from outside such a
// surface shows only fronts: each back lies behind a front of the same mesh. Real models have small
// cracks, which show a back through them here and there; a few are accepted.
#pragma once

#include <glm/glm.hpp>

struct Mesh;

struct ClosedSurface {
  explicit ClosedSurface(const Mesh& mesh);

  // The share of triangle edges without a neighbour running the other way that is still taken as closed:
  // the shipped models have up to 6 % (cracks between parts), an open sheet has all of them.
  static constexpr float kMaxOpenEdgeShare = 0.1f;

  // The share of triangles listed twice, facing both ways, that is still taken as closed.
  static constexpr float kMaxDoubledShare = 0.01f;

  bool closed = false;         // wraps a solid of positive volume with fronts outwards, up to cracks
  float openEdgeShare = 1.0f;  // edges whose reverse the mesh lacks, over all edges
  float doubledShare = 0.0f;   // triangles whose reverse the mesh lists too, over all triangles
  glm::vec3 lower{0.0f};       // the box round the mesh, in model space
  glm::vec3 upper{0.0f};
};
