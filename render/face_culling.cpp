#include "render/face_culling.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "assets/mesh.h"
#include "render/mesh_chunks.h"
#include "render/view_culling.h"
#include "scene/camera.h"
#include "scene/scene_node.h"

namespace {

// Boxes must clear the near plane by this share of their size plus a little: rounding here must never
// cull a model that the clipper, rounding its own way, cuts open.
constexpr float kMargin = 1e-3f;

// A direction no model is built along, so that the ray from the eye rarely grazes an edge.
const glm::vec3 kRayDirection = glm::normalize(glm::vec3(0.3170f, 0.9012f, 0.2952f));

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

// True when no run's box comes within `reach` of the point: the near plane, which lies within that reach
// of the eye, then clips no triangle of the model.
bool clearOfEveryRun(const MeshChunks& runs, const glm::vec3& point, float reach) {
  for (size_t run = 0; run < runs.lower.size(); ++run) {
    const glm::vec3 nearest = glm::clamp(point, runs.lower[run], runs.upper[run]);
    if (!(glm::distance(point, nearest) > reach)) return false;  // also false for NaN
  }
  return true;
}

bool rayMeetsBox(const glm::vec3& from, const glm::vec3& lower, const glm::vec3& upper) {
  float enter = 0.0f, leave = INFINITY;
  for (int axis = 0; axis < 3; ++axis) {
    const float a = (lower[axis] - from[axis]) / kRayDirection[axis];
    const float b = (upper[axis] - from[axis]) / kRayDirection[axis];
    enter = std::max(enter, std::min(a, b));
    leave = std::min(leave, std::max(a, b));
  }
  return enter <= leave;
}

// +1 where the ray from `from` leaves the solid through the triangle, -1 where it enters, 0 where it misses.
int crossing(const glm::vec3& from, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
  const glm::vec3 ab = b - a, ac = c - a;
  const glm::vec3 p = glm::cross(kRayDirection, ac);
  const float det = glm::dot(ab, p);
  if (det == 0.0f) return 0;
  const glm::vec3 s = from - a;
  const float u = glm::dot(s, p) / det;
  const glm::vec3 q = glm::cross(s, ab);
  const float v = glm::dot(kRayDirection, q) / det;
  const float t = glm::dot(ac, q) / det;
  if (!(u >= 0.0f && v >= 0.0f && u + v <= 1.0f && t > 0.0f)) return 0;
  return det < 0.0f ? 1 : -1;  // the front's normal ab x ac points along the ray: leaving
}

// True when the ray from the point enters the surface as often as it leaves it: the point is outside.
// Through a crack the count is off, which only ever keeps the backs.
bool outsideTheSolid(const Mesh& mesh, const MeshChunks& runs, const glm::vec3& point) {
  int winding = 0;
  for (size_t run = 0; run < runs.lower.size(); ++run) {
    if (!rayMeetsBox(point, runs.lower[run], runs.upper[run])) continue;
    const int first = static_cast<int>(run) * MeshChunks::kVerticesPerChunk;
    const int last = std::min(runs.vertexCount, first + MeshChunks::kVerticesPerChunk);
    for (int corner = first; corner + 2 < last; corner += 3) {
      const float* p = &mesh.positions[4 * static_cast<size_t>(corner)];
      winding += crossing(point, {p[0], p[1], p[2]}, {p[4], p[5], p[6]}, {p[8], p[9], p[10]});
    }
  }
  return winding == 0;
}

}  // namespace

FaceCulling::Eye FaceCulling::eyeOf(const Camera& viewer) {
  Eye eye;
  eye.clipFromWorld = ViewCulling::clipFromWorldOf(viewer);
  // The camera keeps its placement transposed: the position sits in its last row.
  const glm::mat4& placement = *viewer.matrix;
  eye.position = glm::vec3(placement[0][3], placement[1][3], placement[2][3]);
  // A perspective projection: the near distance and the slopes of the view's sides.
  const glm::mat4& projection = *viewer.projection;
  const float near = projection[3][2] / (projection[2][2] - 1.0f);
  const float slopeX = 1.0f / projection[0][0], slopeY = 1.0f / projection[1][1];
  eye.nearReach = std::abs(near) * std::sqrt(1.0f + slopeX * slopeX + slopeY * slopeY) * (1.0f + kMargin);
  return eye;
}

const ClosedSurface& FaceCulling::surfaceOf(const Mesh& mesh) {
  auto found = surfaces_.find(&mesh);
  if (found == surfaces_.end()) found = surfaces_.emplace(&mesh, ClosedSurface(mesh)).first;
  return found->second;
}

// A small model in view usually lies whole beyond the near plane. A large one (a floor along the whole
// course) needs the eye outside its solid and clear of its triangles by more than the near plane's reach.
bool FaceCulling::backsHidden(const SceneNode& node, const Eye& eye, const MeshChunks& runs) {
  const ClosedSurface& surface = surfaceOf(*node.mesh);
  if (!surface.closed) return false;
  if (wholeInFrontOfNearPlane(surface, eye.clipFromWorld * node.model)) return true;
  const glm::mat3 axes(node.model);
  const float shortestAxis = std::min({glm::length(axes[0]), glm::length(axes[1]), glm::length(axes[2])});
  if (!(shortestAxis > 0.0f)) return false;
  const glm::vec3 eyeInModel = glm::vec3(glm::inverse(node.model) * glm::vec4(eye.position, 1.0f));
  return clearOfEveryRun(runs, eyeInModel, eye.nearReach / shortestAxis) &&
         outsideTheSolid(*node.mesh, runs, eyeInModel);
}

void FaceCulling::applyTo(const SceneNode& node, const Eye& eye, const MeshChunks& runs, bool opaque) {
  if (!opaque || !backsHidden(node, eye, runs)) {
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
