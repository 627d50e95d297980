// The exact test of two placed triangles, shared by the tree search and the brute-force check so that
// both give the same answer for the same pair.
#pragma once

#include "platform/coldet/vec3.h"

// True when the closed triangles a[0..2] and b[0..2] share at least one point: crossing, touching at a
// vertex or an edge, or overlapping in a common plane. A triangle of zero area counts as the segment or
// point it covers. A triangle with a non-finite coordinate meets nothing.
bool trianglesIntersect(const Vec3* a, const Vec3* b);
