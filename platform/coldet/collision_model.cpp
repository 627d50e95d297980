#include <cstring>

#include "platform/coldet/coldet.h"
#include "platform/coldet/tree_search.h"

void CollisionModel3D::addTriangle(const float* v1, const float* v2, const float* v3) {
  if (finalized_) triangleCorners_ = triangleCorners();
  triangleCorners_.insert(triangleCorners_.end(), v1, v1 + 3);
  triangleCorners_.insert(triangleCorners_.end(), v2, v2 + 3);
  triangleCorners_.insert(triangleCorners_.end(), v3, v3 + 3);
  finalized_ = false;
}

void CollisionModel3D::finalize() {
  if (finalized_) return;  // the tree already holds every triangle, and the corners are gone
  tree_.build(triangleCorners_.data(), triangleCorners_.size() / 9);
  std::vector<float>().swap(triangleCorners_);
  for (Witness& witness : witnesses_) witness = Witness{};
  // Sizes the pose's caches now, at load time, rather than in the middle of the first frame's tests.
  pose_.set(tree_, transform_);
  poseCurrent_ = true;
  finalized_ = true;
}

std::vector<float> CollisionModel3D::triangleCorners() const {
  if (!finalized_) return triangleCorners_;
  std::vector<float> corners;
  corners.reserve(9 * tree_.triangleCount());
  for (uint32_t vertex : tree_.corners) {
    const float* p = &tree_.vertices[3 * static_cast<std::size_t>(vertex)];
    corners.insert(corners.end(), p, p + 3);
  }
  return corners;
}

void CollisionModel3D::setTransform(const float* matrix) {
  // Static scenery is handed the same matrix again and again; its placed corners stay valid then.
  if (std::memcmp(transform_, matrix, sizeof(transform_)) == 0) return;
  std::memcpy(transform_, matrix, sizeof(transform_));
  poseCurrent_ = false;
}

bool CollisionModel3D::collision(CollisionModel3D* other, int, int, const float* otherTransform) {
  if (other == nullptr) return false;
  ensureFinalized();
  other->ensureFinalized();
  Pose& mine = currentPose();
  if (otherTransform == nullptr || std::memcmp(otherTransform, other->transform_, sizeof(transform_)) == 0) {
    return collides(*other, mine, other->currentPose());
  }
  // A one-off placement leaves the other model's own pose alone.
  Pose theirs;
  theirs.set(other->tree_, otherTransform);
  return collides(*other, mine, theirs);
}

bool CollisionModel3D::collides(CollisionModel3D& other, Pose& mine, Pose& theirs) {
  Witness* witness = nullptr;
  for (Witness& w : witnesses_) {
    if (w.other == &other) witness = &w;
  }
  if (witness && placedPairIntersects(tree_, mine, other.tree_, theirs, witness->pair)) return true;
  TrianglePair found;
  if (!placedTreesIntersect(tree_, mine, other.tree_, theirs, &found)) return false;
  if (!witness) {
    witness = &witnesses_[nextWitness_];
    nextWitness_ = (nextWitness_ + 1) % kWitnessCount;
  }
  *witness = {&other, found};
  return true;
}

void CollisionModel3D::ensureFinalized() {
  if (!finalized_) finalize();
}

Pose& CollisionModel3D::currentPose() {
  if (!poseCurrent_) {
    pose_.set(tree_, transform_);
    poseCurrent_ = true;
  }
  return pose_;
}

CollisionModel3D* newCollisionModel3D(bool) {
  return new CollisionModel3D();
}
