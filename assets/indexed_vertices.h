// A mesh's corners as a list of vertices and, per corner, the index of its vertex. A model lists most
// corners several times (a smooth surface shares each among some six triangles), and the vertex stage
// shades every vertex it is given: drawn by index from the shared list, the very same triangles cost a
// third of the vertex work.
#pragma once

#include <cstdint>
#include <vector>

struct Mesh;

struct IndexedVertices {
  // Every distinct corner once, in order of first use; corners are the same when all four attributes
  // are equal bit for bit.
  static IndexedVertices shared(const Mesh& mesh);

  int vertexCount() const { return static_cast<int>(normals.size() / 3); }

  std::vector<float> positions;  // 4 per vertex, as in Mesh
  std::vector<float> normals;    // 3 per vertex
  std::vector<float> texCoords;  // 2 per vertex
  std::vector<float> colours;    // 3 per vertex
  // How the texture coordinates u and v grow over the surface, in model units: the directions of the
  // bump map's tangent frame. 3 per vertex each.
  std::vector<float> gradientsU;
  std::vector<float> gradientsV;
  std::vector<uint32_t> indices;  // one per corner of the mesh, in the mesh's order

  // Per corner of `mesh`, 6 floats: the gradients of u and of v over its triangle, averaged over every
  // triangle that has the same corner (all attributes equal bit for bit), so that a shared vertex and
  // each corner it stands for carry the same values. Zero for a triangle with no area or no finite
  // corners.
  static std::vector<float> cornerGradients(const Mesh& mesh);
};
