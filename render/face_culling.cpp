#include "render/face_culling.h"

#include <GL/glew.h>

#include "scene/scene_node.h"

namespace {

// The box must clear the near plane by this share of its size plus a little: rounding here must never
// cull a model that the clipper, rounding its own way, cuts open.
constexpr float kMargin = 1e-3f;

// True when every corner of the box lies in front of the near plane (z > -w in clip space). Then the eye,
// which lies behind that plane, is outside the box, and no triangle of the model is clipped by it.
bool wholeInFrontOfNearPlane(const ClosedSurface& surface, const glm::mat4& clipFromModel) {
  const glm::vec3 margin = (surface.upper - surface.lower) * kMargin + glm::vec3(kMargin);
  const glm::vec3 lo = surface.lower - margin, hi = surface.upper + margin;
  for (int corner = 0; corner < 8; ++corner) {
    const glm::vec4 p(corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z, 1.0f);
    const glm::vec4 clip = clipFromModel * p;
    if (!(clip.z > -clip.w && clip.w > 0.0f)) return false;  // also false for NaN
  }
  return true;
}

}  // namespace

const ClosedSurface& FaceCulling::surfaceOf(const Mesh& mesh) {
  auto found = surfaces_.find(&mesh);
  if (found == surfaces_.end()) found = surfaces_.emplace(&mesh, ClosedSurface(mesh)).first;
  return found->second;
}

void FaceCulling::applyTo(const SceneNode& node, const glm::mat4& clipFromWorld, bool opaque) {
  const bool cull = opaque && node.mesh && surfaceOf(*node.mesh).closed &&
                    wholeInFrontOfNearPlane(surfaceOf(*node.mesh), clipFromWorld * node.model);
  if (!cull) {
    stop();
    return;
  }
  glEnable(GL_CULL_FACE);
  // A placement that mirrors the model turns its outward fronts into backs on the screen.
  glCullFace(glm::determinant(glm::mat3(node.model)) < 0.0f ? GL_FRONT : GL_BACK);
  ++nodesCulled;
}

void FaceCulling::stop() {
  glDisable(GL_CULL_FACE);
}
