// The game creates its world once and never frees it; tests that build worlds the same way keep each
// object reachable from here, so that leak checking reports only what is truly lost.
#pragma once

#include <vector>

template <typename T>
T* keep(T* object) {
  static auto* kept = new std::vector<void*>();
  kept->push_back(object);
  return object;
}
