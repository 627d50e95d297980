// Leaves the backs of triangles out of the scene pass where no pixel can show them: on closed models
// (ClosedSurface) that are opaque, seen from outside, where the near plane clips none of their
// triangles. Half the triangles of a solid face away from the eye; the rasteriser would set each of them
// up and depth-test it only to lose to a front.
#pragma once

#include <glm/glm.hpp>
#include <unordered_map>

#include "render/closed_surface.h"

struct Camera;
struct Mesh;
struct MeshChunks;
struct SceneNode;

struct FaceCulling {
  // What the decision needs of the viewer, worked out once a frame.
  struct Eye {
    glm::mat4 clipFromWorld{1.0f};
    glm::vec3 position{0.0f};
    float nearReach = 0.0f;  // how far the near plane's corners lie from the eye
  };
  static Eye eyeOf(const Camera& viewer);

  // Turns culling on for `node` (which has a mesh) seen by `eye`, or off. `runs`: the mesh's runs of
  // triangles and their boxes. `opaque`: its colour texture holds no translucent texel, so no back could
  // show through a front. The viewer's placement must not mirror.
  void applyTo(const SceneNode& node, const Eye& eye, const MeshChunks& runs, bool opaque);
  // Culling off, as the rest of the frame expects it.
  static void stop();

  // Nodes drawn with their backs left out since start-up: shows that culling did its work.
  long nodesCulled = 0;

 private:
  const ClosedSurface& surfaceOf(const Mesh& mesh);
  bool backsHidden(const SceneNode& node, const Eye& eye, const MeshChunks& runs);

  std::unordered_map<const Mesh*, ClosedSurface> surfaces_;  // made on a mesh's first draw
};
