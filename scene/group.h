// A named set of scene nodes, the game's handle on a part of the world. Moving a group moves each of
// its nodes; there is no hierarchy.
#pragma once

#include <glm/glm.hpp>
#include <vector>

struct SceneNode;

struct Group {
  void add(SceneNode* node);
  // SceneNode::translate on every node, in list order.
  void translate(float x, float y, float z);
  // True as soon as one of the group's nodes collides with node; nodes without a collision model never do.
  bool collidesWith(const SceneNode* node) const;
  // True as soon as a node of this group collides with a node of other, pairs tried in list order.
  bool collidesWith(const Group* other) const;

  std::vector<SceneNode*> nodes;
  glm::vec4 origin = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);  // kept for the vehicle; the scene never uses it
};
