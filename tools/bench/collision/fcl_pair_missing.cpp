/*
 * Satisfies FclPair without FCL; callers check available() before using collide's constant answer.
 */
#include "fcl_pair.h"

struct FclPair::Impl {};

FclPair::FclPair(const std::vector<float>&, const float*, const std::vector<float>&) {}
FclPair::~FclPair() = default;
bool FclPair::available() {
  return false;
}
bool FclPair::collide(const float*) {
  return false;
}
