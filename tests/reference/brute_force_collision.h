// The reference answer for collision tests: every triangle of one model against every triangle of the
// other, with no tree. Slow; for tests and benchmarks, never linked into the game.
#pragma once

#include "platform/coldet/coldet.h"

// Same question as CollisionModel3D::collision: does a, under its placement, meet b under its own placement
// (or under otherTransform when that is not null)?
bool bruteForceCollision(const CollisionModel3D& a, const CollisionModel3D& b,
                         const float* otherTransform = nullptr);
