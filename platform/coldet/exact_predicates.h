// Orientation tests whose sign is always right: a fast floating-point evaluation when its error bound allows,
// otherwise the determinant summed exactly. Touching triangles hinge on exact zeros, so an approximate sign
// would turn contacts into misses and back under the slightest rounding.
#pragma once

#include "platform/coldet/vec3.h"

// +1, 0 or -1: the sign of det[a - d; b - d; c - d], i.e. which side of the plane abc the point d lies on
// (0: on it). Inputs must be finite.
int orient3d(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d);

// +1, 0 or -1: the sign of (a - c) x (b - c) in the plane of coordinates (u, v). Inputs must be finite.
int orient2d(double ax, double ay, double bx, double by, double cx, double cy);
