/*
 * Moves and turns a camera by changing its transposed placement in place. Local moves and turns
 * follow the camera's current axes, so the order of calls matters. Both builders start from the
 * identity and share one projection.
 */
#include "scene/camera.h"

namespace {

constexpr float kFieldOfViewDegrees = 60.0f;
constexpr float kNearPlane = 0.1f;
constexpr float kFarPlane = 100.0f;

Matrix4 projectionFor(int windowWidth, int windowHeight) {
  // The height must not be 0.
  const float aspect = static_cast<float>(windowWidth) / static_cast<float>(windowHeight);
  return perspectiveDegrees(kFieldOfViewDegrees, aspect, kNearPlane, kFarPlane);
}

}  // namespace

Camera::Camera(Matrix4* projectionMatrix, Matrix4* cameraMatrix, Matrix4* initialCameraMatrix)
    : projection(projectionMatrix), matrix(cameraMatrix), initialMatrix(initialCameraMatrix) {}

// transpose(T(v)) * K, written out: only row 3 changes.
void Camera::translate(float x, float y, float z) {
  // Each sum reads only its own column, so nothing overwritten is needed later. From the identity,
  // (0, -1, -0.5) lands in elements 3, 7 and 11.
  float* k = &(*matrix)[0][0];
  for (int c = 0; c < 4; ++c)
    k[4 * c + 3] = x * k[4 * c] + y * k[4 * c + 1] + z * k[4 * c + 2] + k[4 * c + 3];
}

// K * transpose(T(v)), written out: column c gains v[c] times column 3.
void Camera::translateGlobal(float x, float y, float z) {
  float* k = &(*matrix)[0][0];
  const float v[3] = {x, y, z};
  for (int c = 0; c < 3; ++c) {
    // Column 3 is only read, as c stops at 2.
    for (int r = 0; r < 4; ++r) k[4 * c + r] += v[c] * k[12 + r];
  }
}

void Camera::rotate(float angle, float x, float y, float z) {
  *matrix = rotateDegrees(Matrix4(1.0f), angle, Vector3(x, y, z)) * *matrix;
}

void Camera::multiply(const Matrix4& g) {
  *matrix = g * *matrix;
}

void Camera::reset() {
  *matrix = initialMatrix ? *initialMatrix : Matrix4(1.0f);
}

Camera* newPlayerCamera(int windowWidth, int windowHeight) {
  auto* camera = new Camera(new Matrix4(projectionFor(windowWidth, windowHeight)), new Matrix4(1.0f));
  camera->translate(0.0f, -1.0f, -0.5f);
  // Copied after the move, so reset returns to this placement and not to the origin.
  camera->initialMatrix = new Matrix4(*camera->matrix);
  return camera;
}

Camera lightCamera(Matrix4& projection, Matrix4& matrix, int windowWidth, int windowHeight) {
  projection = projectionFor(windowWidth, windowHeight);
  matrix = Matrix4(1.0f);
  Camera camera(&projection, &matrix);
  // Moved before the turn: the turn leaves elements 3, 7 and 11 alone, while a later move would
  // follow the tilted axes.
  camera.translate(0.0f, 10.0f, 1.0f);
  camera.rotate(80.0f, 1.0f, 0.0f, 0.0f);
  return camera;
}
