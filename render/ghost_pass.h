// The ghost of the best run, drawn after the opaque scene and before the post chain: the scooter's
// wheels, body and rider with their own meshes, textures and materials, lit by the scene's lights with
// the lit-scene program, translucent, and in no shadow. It is not part of the scene, so the shadow pass
// and every collision test leave it out.
#pragma once

#include <functional>
#include <vector>

#include "scene/matrix.h"
#include "scene/scene_node.h"

struct Scene;

struct GhostPass {
  // Draws one ghost node, lit as the scene pass lights its look but in no shadow, into the target and
  // with the blend, depth and colour-mask state in force.
  using DrawPlaced = std::function<void(const SceneNode& placed)>;

  // Draws into whatever target the scene pass left bound; nothing when there is no ghost this frame.
  // Leaves the blend, depth and colour-mask state as it found them.
  void draw(const Scene& scene, const DrawPlaced& drawPlaced);

  std::vector<const SceneNode*> looks;  // the nodes whose mesh, textures and material each ghost node takes
  const std::vector<Matrix4>* models = nullptr;  // where each ghost node stands this frame; set by the game
  float opacity = 0.4f;
  unsigned framesDrawn = 0;  // frames with a ghost in them, for tests

 private:
  std::vector<SceneNode> placed_;  // this frame's ghost nodes: the looks where the ghost stands
};
