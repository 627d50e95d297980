// Our collision library: triangle soups placed by column-major 4x4 transforms, tested for intersection.
#pragma once

#include <vector>

#include "platform/coldet/bounding_tree.h"
#include "platform/coldet/pose.h"
#include "platform/coldet/tree_search.h"

class CollisionModel3D {
 public:
  CollisionModel3D() = default;
  // A copy would share the original's placement caches, which point into the original's tree.
  CollisionModel3D(const CollisionModel3D&) = delete;
  CollisionModel3D& operator=(const CollisionModel3D&) = delete;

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

  // The model-space triangles, nine floats each: as added until finalize, in the tree's order after it.
  // The current placement.
  std::vector<float> triangleCorners() const;
  const float* transform() const { return transform_; }

 private:
  // The tree must match the triangles: one added after finalize is not lost, the tree is rebuilt first.
  void ensureFinalized();
  // The pose of the current transform, renewed only when the transform has changed since.
  Pose& currentPose();

  // The last pair found meeting each of a few other models. A moving model that met another a moment ago
  // usually still does through the same pair (the landing correction lifts a wheel 0.01 at a time), and
  // one triangle test then answers for the whole search. Any pair that meets is a true answer.
  struct Witness {
    const CollisionModel3D* other = nullptr;
    TrianglePair pair;
  };
  static constexpr int kWitnessCount = 4;
  bool collides(CollisionModel3D& other, Pose& mine, Pose& theirs);

  // Nine floats per triangle, in the order added, until finalize: the tree holds them from then on, and
  // a second copy of every corner of a floor would stay in memory for the whole race.
  std::vector<float> triangleCorners_;
  BoundingTree tree_;
  float transform_[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  Pose pose_;
  bool poseCurrent_ = false;
  bool finalized_ = false;
  Witness witnesses_[kWitnessCount];
  int nextWitness_ = 0;
};

// accuracy and time limits are accepted for the interface's sake; every answer is exact. isStatic changes
// nothing.
CollisionModel3D* newCollisionModel3D(bool isStatic = false);
