// One mesh placed in the world. The model matrix is an ordinary object-to-world matrix (column vectors),
// not transposed like a camera's. A node whose mesh has a collision model hands that model its placement
// after every change, so collision tests always see the node where it is drawn.
#pragma once

#include "scene/matrix.h"

struct Mesh;
class CollisionModel3D;

struct SceneNode {
  // The node takes the mesh's collision model once, here. A null mesh makes a node without geometry or
  // collision model.
  explicit SceneNode(Mesh* nodeMesh);

  void translate(float x, float y, float z);            // M <- M * T: along the node's own axes
  void translateGlobal(float x, float y, float z);      // M <- T * M: along the world axes
  void rotate(float angle, float x, float y, float z);  // M <- M * R; degrees, about the node's origin
  void scale(float x, float y, float z);                // M <- M * S
  void setMatrix(Matrix4 m);

  CollisionModel3D* collisionModel = nullptr;  // the mesh's, not owned; null: never collides
  Matrix4 model = Matrix4(1.0f);
  Matrix4* initialModel = nullptr;  // where a new race puts the node back; null: stays where it is
  Mesh* mesh = nullptr;             // not owned; may be shared by nodes without collision model
  unsigned vao = 0;
  unsigned colorTexture = 0;  // GL texture names
  unsigned bumpTexture = 0;
  float ambient = 0.05f;
  float diffuse = 1.0f;
  float specular = 0.9f;
  float shininess = 80.0f;

  // Lit by neither diffuse nor specular light (the sky, the explosion): it shows its texture as it is.
  bool selfLit() const { return diffuse == 0.0f && specular == 0.0f; }
  float collisionTransform[16] = {};  // the copy of model the collision model was last given

 private:
  void refreshCollisionTransform();
};
