/*
 * Moves and collision queries are passed on to the listed nodes, so an empty group moves nothing
 * and collides with nothing.
 */
#include "scene/group.h"

#include "platform/coldet/coldet.h"
#include "scene/scene_node.h"

namespace {

// Full accuracy, no time limit, each model at its own placement.
bool nodesCollide(const SceneNode* a, const SceneNode* b) {
  if (!a->collisionModel || !b->collisionModel) return false;
  return a->collisionModel->collision(b->collisionModel, -1, 0, nullptr);
}

}  // namespace

void Group::add(SceneNode* node) {
  // Duplicates are kept: a node added twice moves twice per translate.
  nodes.push_back(node);
}

void Group::translate(float x, float y, float z) {
  for (SceneNode* node : nodes) node->translate(x, y, z);
}

bool Group::collidesWith(const SceneNode* node) const {
  for (const SceneNode* mine : nodes) {
    if (nodesCollide(mine, node)) return true;
  }
  return false;
}

bool Group::collidesWith(const Group* other) const {
  for (const SceneNode* mine : nodes) {
    // With no hit, groups of 11 and 3 nodes take 33 pair checks.
    for (const SceneNode* theirs : other->nodes) {
      if (nodesCollide(mine, theirs)) return true;
    }
  }
  return false;
}
