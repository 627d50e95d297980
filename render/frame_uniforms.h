// What every node of a frame shares: the camera, the light camera and the lights. A program keeps its
// uniforms' values until they are set again, so each program the scene pass uses is given them once a
// frame, with the first node it draws, instead of once for every node.
#pragma once

#include <vector>

#include "scene/matrix.h"

struct Camera;
struct Light;
struct PhongLocations;

struct FrameUniforms {
  // Takes the frame's values: from here on every program is due for them once more.
  void start(const Camera& viewer, const Camera& lightCamera, const std::vector<Light*>& lights);

  // Sets the frame's values in the program of `at`, the program in use, unless it has them already.
  void applyTo(PhongLocations& at);

  long uploads = 0;  // since start-up: programs given the frame's values
  long skips = 0;    // since start-up: draws whose program had them already

 private:
  long frame_ = 0;
  Matrix4 view_ = Matrix4(1.0f);
  Matrix4 inverseView_ = Matrix4(1.0f);
  Matrix4 projection_ = Matrix4(1.0f);
  Matrix4 lightMatrix_ = Matrix4(1.0f);
  Matrix4 lightProjection_ = Matrix4(1.0f);
  const std::vector<Light*>* lights_ = nullptr;
};
