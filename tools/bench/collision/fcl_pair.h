// FCL's boolean mesh-mesh collision on one static mesh and one moving mesh, behind a door that keeps FCL's
// headers out of the rest of the benchmark (and lets it build without FCL).
#pragma once

#include <memory>
#include <vector>

class FclPair {
 public:
  // Both meshes as nine floats per triangle; the static one stays at staticTransform (column-major 4x4).
  FclPair(const std::vector<float>& staticCorners, const float* staticTransform,
          const std::vector<float>& movingCorners);
  ~FclPair();
  // False when the benchmark was built without FCL.
  static bool available();
  // Places the moving mesh and answers whether the two meshes intersect.
  bool collide(const float* movingTransform);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
