/*
 * Builds both bounding volume trees once, in the constructor, so that collide pays only for moving
 * one object and running the query. The fixed object keeps its first transform for life.
 */
#include "fcl_pair.h"

#include <fcl/geometry/bvh/BVH_model.h>
#include <fcl/math/bv/OBBRSS.h>
#include <fcl/narrowphase/collision.h>

namespace {

using Mesh = fcl::BVHModel<fcl::OBBRSSd>;

std::shared_ptr<Mesh> makeMesh(const std::vector<float>& corners) {
  std::vector<fcl::Vector3d> points;
  std::vector<fcl::Triangle> triangles;
  for (std::size_t i = 0; i + 9 <= corners.size(); i += 9) {
    // Corners are not merged, so the second triangle uses points 3, 4 and 5.
    const std::size_t first = points.size();
    for (int k = 0; k < 3; ++k)
      points.emplace_back(corners[i + 3 * k], corners[i + 3 * k + 1], corners[i + 3 * k + 2]);
    triangles.emplace_back(first, first + 1, first + 2);
  }
  auto mesh = std::make_shared<Mesh>();
  // FCL wants this order: endModel builds the tree from what was added since beginModel.
  mesh->beginModel();
  mesh->addSubModel(points, triangles);
  mesh->endModel();
  return mesh;
}

fcl::Transform3d toTransform(const float* m) {
  fcl::Transform3d t;
  t.matrix() = Eigen::Map<const Eigen::Matrix4f>(m).cast<double>();
  return t;
}

}  // namespace

struct FclPair::Impl {
  fcl::CollisionObjectd fixed;
  fcl::CollisionObjectd moving;
};

FclPair::FclPair(const std::vector<float>& staticCorners, const float* staticTransform,
                 const std::vector<float>& movingCorners)
    : impl_(new Impl{fcl::CollisionObjectd(makeMesh(staticCorners), toTransform(staticTransform)),
                     fcl::CollisionObjectd(makeMesh(movingCorners))}) {}

// Defined here because unique_ptr needs the complete Impl to delete it.
FclPair::~FclPair() = default;

bool FclPair::available() {
  return true;
}

bool FclPair::collide(const float* movingTransform) {
  impl_->moving.setTransform(toTransform(movingTransform));
  // Setting the transform does not refresh the object's world box.
  impl_->moving.computeAABB();
  fcl::CollisionRequestd request;
  fcl::CollisionResultd result;
  fcl::collide(&impl_->fixed, &impl_->moving, request, result);
  return result.isCollision();
}
