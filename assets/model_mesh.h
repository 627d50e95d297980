// A triangle soup with named materials that writes itself as an OBJ file with its MTL companion.
// The writer formats every number with a fixed precision and shares equal vertex records, so the same
// mesh always gives the same bytes.
#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

struct ModelVertex {
  glm::dvec3 position{0.0};
  glm::dvec3 normal{0.0, 1.0, 0.0};
  glm::dvec2 uv{0.0};
};

struct ModelMaterial {
  std::string name;
  glm::dvec3 diffuse{1.0};
};

struct ModelTriangle {
  int material = 0;
  ModelVertex corners[3];
};

struct ModelMesh {
  // Index of the material with this name; adds it with the given diffuse colour when it is new.
  int material(const std::string& name, const glm::dvec3& diffuse);

  // Adds a triangle wound counter-clockwise as seen from the side its normals point to; drops slivers.
  void addTriangle(int material, ModelVertex a, ModelVertex b, ModelVertex c);
  // A quad a-b-c-d round its rim, split along a-c.
  void addQuad(int material, const ModelVertex& a, const ModelVertex& b, const ModelVertex& c,
               const ModelVertex& d);
  // Copies every triangle of other, placed by transform; materials are matched by name.
  void append(const ModelMesh& other, const glm::dmat4& transform);

  int triangleCount() const { return static_cast<int>(triangles.size()); }
  // The text of <base>.obj, which names <base>.mtl as its material library, and of that library.
  std::string objText(const std::string& base) const;
  std::string mtlText() const;
  // Writes <dir><base>.obj and its companion <dir><base>.mtl; false when a file cannot be written.
  bool write(const std::string& dir, const std::string& base) const;

  std::vector<ModelMaterial> materials;
  std::vector<ModelTriangle> triangles;
};

// Writes text as the whole file at path; false when it cannot be written in full. For the asset
// generator's files, which live in the source tree; players' files go through replaceFileContents.
bool writeTextFile(const std::string& path, const std::string& text);
