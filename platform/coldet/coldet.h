// Our collision library: triangle soups placed by column-major 4x4 transforms, tested for intersection.
#pragma once

class CollisionModel3D {
 public:
  // Adds one model-space triangle; each pointer names three floats x, y, z.
  void addTriangle(const float* v1, const float* v2, const float* v3);
  // Builds the search structure; call once after the last triangle.
  void finalize();
  // Places the model: 16 floats, column-major, translation in elements 12..14. Copied.
  void setTransform(const float* matrix);
  // True when some placed triangle of this model intersects some placed triangle of other.
  // accuracyDepth -1 and maxProcessingTime 0 ask for the exact answer; a null otherTransform means
  // the other model's own placement.
  bool collision(CollisionModel3D* other, int accuracyDepth = -1, int maxProcessingTime = 0,
                 const float* otherTransform = nullptr);
};

CollisionModel3D* newCollisionModel3D(bool isStatic = false);
