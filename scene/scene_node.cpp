#include "scene/scene_node.h"

#include <glm/gtc/type_ptr.hpp>

#include "assets/mesh.h"
#include "platform/coldet/coldet.h"

SceneNode::SceneNode(Mesh* nodeMesh)
    : collisionModel(nodeMesh ? nodeMesh->collisionModel : nullptr), mesh(nodeMesh) {}

void SceneNode::translate(float x, float y, float z) {
  model = glm::translate(model, Vector3(x, y, z));
  refreshCollisionTransform();
}

void SceneNode::translateGlobal(float x, float y, float z) {
  model = glm::translate(Matrix4(1.0f), Vector3(x, y, z)) * model;
  refreshCollisionTransform();
}

void SceneNode::rotate(float angle, float x, float y, float z) {
  model = rotateDegrees(model, angle, Vector3(x, y, z));
  refreshCollisionTransform();
}

void SceneNode::scale(float x, float y, float z) {
  model = glm::scale(model, Vector3(x, y, z));
  refreshCollisionTransform();
}

void SceneNode::setMatrix(Matrix4 m) {
  model = m;
  refreshCollisionTransform();
}

// The collision model keeps a pointer-sized copy of what it is given, not a reference to model, so it
// must be told after every change.
void SceneNode::refreshCollisionTransform() {
  if (!collisionModel) return;
  const float* m = glm::value_ptr(model);
  for (int i = 0; i < 16; ++i) collisionTransform[i] = m[i];
  collisionModel->setTransform(collisionTransform);
}
