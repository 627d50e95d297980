// The matrix conventions of the whole game: glm's column-major 4x4 floats (element 4c + r is row r,
// column c; translation in elements 12..14), handed to OpenGL as stored. Angles between parts of the game
// are in degrees; glm 0.9.9 takes radians, so every angle is converted here before it reaches glm.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

using Matrix4 = glm::mat4;
using Vector3 = glm::vec3;

// pi / 180 rounded to the nearest float; the conversion is done in single precision.
constexpr float kDegreesToRadians = 0.0174532924f;

// m times the right-handed rotation by angle degrees about axis (any non-zero length).
inline Matrix4 rotateDegrees(const Matrix4& m, float angle, const Vector3& axis) {
  return glm::rotate(m, angle * kDegreesToRadians, axis);
}

// The OpenGL perspective projection with a vertical field of view of fovy degrees.
inline Matrix4 perspectiveDegrees(float fovy, float aspect, float zNear, float zFar) {
  return glm::perspective(fovy * kDegreesToRadians, aspect, zNear, zFar);
}
