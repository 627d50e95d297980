// The sky box comes early in the scene's list of nodes, and the course drawn after it paints over most of
// its pixels every frame: each of those sky fragments was shaded only to be painted over. So the scene
// pass holds back the opaque self-lit nodes (the sky) and draws them after the opaque nodes that follow
// them, before the next see-through node or at the end; where the course already stands, the sky then
// fails the depth test before it is shaded. A fully opaque texel keeps only its own colour under blending,
// and every see-through node still finds all that was drawn before it: the picture stays the same.
#pragma once

#include <cstddef>
#include <vector>

struct SceneNode;
struct TextureFacts;

struct BackdropLast {
  // `nodes` in the order to draw them. In wireframe mode, where lines hide next to nothing, the order is
  // the scene's own.
  const std::vector<const SceneNode*>& order(const std::vector<SceneNode*>& nodes, TextureFacts& textures);

  // Nodes drawn later than their place in the list since start-up: shows that the reordering did its work.
  long nodesHeldBack = 0;

 private:
  std::vector<const SceneNode*> order_;
  struct HeldBack {
    const SceneNode* node = nullptr;
    size_t place = 0;  // where in the order it would have been drawn
  };
  std::vector<HeldBack> heldBack_;
};
