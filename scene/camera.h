// A camera keeps its placement P transposed: read row by row the camera matrix is P, so the position is
// in elements 3, 7 and 11. The renderer uploads its inverse as the view matrix, which a shader then
// applies to a world point written as a row vector.
#pragma once

#include "scene/matrix.h"

struct Camera {
  // The matrices are the caller's and must outlive the camera; initialMatrix may be null.
  Camera(Matrix4* projection, Matrix4* matrix, Matrix4* initialMatrix = nullptr);

  // P <- P * T(x, y, z): a move along the camera's own axes.
  void translate(float x, float y, float z);
  // P <- T(x, y, z) * P: a move along the world axes.
  void translateGlobal(float x, float y, float z);
  // K <- R(axis, angle) * K, that is P <- P * R(axis, -angle); angle in degrees.
  void rotate(float angle, float x, float y, float z);
  // K <- g * K.
  void multiply(const Matrix4& g);
  // Back to the initial matrix; to the identity for a camera that has none.
  void reset();

  Matrix4* projection = nullptr;     // made once by perspectiveDegrees, never changed
  Matrix4* matrix = nullptr;         // the transposed placement, changed in place
  Matrix4* initialMatrix = nullptr;  // read only by reset
};

// The player's camera for a window of the given size: 60 degrees, 0.1 to 100, set 1 above and 0.5 behind
// the origin, with that placement kept for reset. Allocated once; it lives for the whole run.
Camera* newPlayerCamera(int windowWidth, int windowHeight);

// The light camera of one frame, built in the caller's two matrices: the same projection as the player's,
// placed at (0, 10, 1) and turned down by 80 degrees. It has no initial matrix.
Camera lightCamera(Matrix4& projection, Matrix4& matrix, int windowWidth, int windowHeight);
