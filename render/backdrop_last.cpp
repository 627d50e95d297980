/*
 * Sorts the nodes in one pass and returns a list that the next call overwrites.
 */
#include "render/backdrop_last.h"

#include "platform/config.h"
#include "render/texture_facts.h"
#include "scene/scene_node.h"

const std::vector<const SceneNode*>& BackdropLast::order(const std::vector<SceneNode*>& nodes,
                                                         TextureFacts& textures) {
  order_.clear();
  heldBack_.clear();
  const bool reorder = !config().wireframe;
  const auto drawHeldBack = [this] {
    for (const HeldBack& held : heldBack_) {
      // For sky, hill, glass, the sky has place 0 and the list already holds the hill, so 1 > 0
      // counts it; the order becomes hill, sky, glass.
      if (order_.size() > held.place) ++nodesHeldBack;
      order_.push_back(held.node);
    }
    heldBack_.clear();
  };
  for (const SceneNode* node : nodes) {
    const bool opaque = textures.opaque(node->colorTexture);
    if (reorder && opaque && node->selfLit()) {
      heldBack_.push_back({node, order_.size()});
      continue;
    }
    if (!opaque) drawHeldBack();
    order_.push_back(node);
  }
  drawHeldBack();
  return order_;
}
