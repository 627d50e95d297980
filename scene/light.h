// A light of the scene pass. Its position belongs to whoever moves it (the scooter moves both lights).
#pragma once

#include <glm/glm.hpp>

struct Light {
  glm::vec4* position = nullptr;  // x, y, z are used; w is 1
  float intensity = 0.0f;
};
