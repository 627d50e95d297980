#include "platform/coldet/coldet.h"

// Placeholder until the real implementation lands: never collides.
void CollisionModel3D::addTriangle(const float*, const float*, const float*) {}
void CollisionModel3D::finalize() {}
void CollisionModel3D::setTransform(const float*) {}
bool CollisionModel3D::collision(CollisionModel3D*, int, int, const float*) { return false; }
CollisionModel3D* newCollisionModel3D(bool) { return new CollisionModel3D(); }
