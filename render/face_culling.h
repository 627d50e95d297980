// Leaves the backs of triangles out of the scene pass where no pixel can show them: on closed models
// (ClosedSurface) that are opaque, seen from outside their box and whole in front of the near plane, so
// that the clipping of the near plane cannot open them up. Half the triangles of a solid face away from
// the eye; the rasteriser would set each of them up and depth-test it only to lose to a front.
#pragma once

#include <glm/glm.hpp>
#include <unordered_map>

#include "render/closed_surface.h"

struct Mesh;
struct SceneNode;

struct FaceCulling {
  // Turns culling on for `node` seen through `clipFromWorld`, or off. `opaque`: its colour texture holds
  // no translucent texel, so no back could show through a front. The viewer's placement must not mirror.
  void applyTo(const SceneNode& node, const glm::mat4& clipFromWorld, bool opaque);
  // Culling off, as the rest of the frame expects it.
  static void stop();

  // Nodes drawn with their backs left out since start-up: shows that culling did its work.
  long nodesCulled = 0;

 private:
  const ClosedSurface& surfaceOf(const Mesh& mesh);

  std::unordered_map<const Mesh*, ClosedSurface> surfaces_;  // made on a mesh's first draw
};
