// The simultaneous descent of two placed bounding trees down to the exact triangle test.
#pragma once

#include "platform/coldet/bounding_tree.h"
#include "platform/coldet/pose.h"

// True when some triangle of tree a, placed by pa, meets some triangle of tree b, placed by pb (which may
// be the same pose). Stops at the first pair found.
bool placedTreesIntersect(const BoundingTree& a, Pose& pa, const BoundingTree& b, Pose& pb);
