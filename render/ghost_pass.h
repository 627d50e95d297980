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
  // Which of its two passes a ghost node is drawn in: first its depth alone, then its colour.
  enum class Layer { depth, colour };
  // Draws one ghost node into the target with the blend, depth and colour-mask state in force: in the
  // colour layer lit as the scene pass lights its look but in no shadow; in the depth layer only its depth
  // counts.
  using DrawPlaced = std::function<void(const SceneNode& placed, Layer layer)>;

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
