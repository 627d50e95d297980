#include <cstring>

#include "platform/coldet/coldet.h"
#include "platform/coldet/tree_search.h"

void CollisionModel3D::addTriangle(const float* v1, const float* v2, const float* v3) {
  triangleCorners_.insert(triangleCorners_.end(), v1, v1 + 3);
  triangleCorners_.insert(triangleCorners_.end(), v2, v2 + 3);
  triangleCorners_.insert(triangleCorners_.end(), v3, v3 + 3);
  finalized_ = false;
}

void CollisionModel3D::finalize() {
  tree_.build(triangleCorners_.data(), triangleCorners_.size() / 9);
  placementCurrent_ = false;
  finalized_ = true;
}

void CollisionModel3D::setTransform(const float* matrix) {
  // Static scenery is handed the same matrix again and again; keeping its fitted tree saves a full refit.
  if (std::memcmp(transform_, matrix, sizeof(transform_)) == 0) return;
  std::memcpy(transform_, matrix, sizeof(transform_));
  placementCurrent_ = false;
}

bool CollisionModel3D::collision(CollisionModel3D* other, int, int, const float* otherTransform) {
  if (other == nullptr) return false;
  ensureFinalized();
  other->ensureFinalized();
  const Placement& mine = currentPlacement();
  if (otherTransform == nullptr || std::memcmp(otherTransform, other->transform_, sizeof(transform_)) == 0) {
    return placedTreesIntersect(tree_, mine, other->tree_, other->currentPlacement());
  }
  // A one-off placement leaves the other model's own fitted tree alone.
  Placement theirs;
  theirs.place(other->tree_, otherTransform);
  return placedTreesIntersect(tree_, mine, other->tree_, theirs);
}

void CollisionModel3D::ensureFinalized() {
  if (!finalized_) finalize();
}

const Placement& CollisionModel3D::currentPlacement() {
  if (!placementCurrent_) {
    placement_.place(tree_, transform_);
    placementCurrent_ = true;
  }
  return placement_;
}

CollisionModel3D* newCollisionModel3D(bool) {
  return new CollisionModel3D();
}
