// Guards the matrix conventions every other part relies on: degrees reaching glm unconverted, a camera
// matrix that is not kept transposed (moves along the wrong axes, a view matrix with the position in the
// wrong elements), an operation that touches elements it must leave alone, and a reset that loses the start.
#include "scene/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/type_ptr.hpp>

#include "scene/matrix.h"

namespace {

constexpr float kTolerance = 1e-6f;

const float* elements(const Matrix4& m) {
  return glm::value_ptr(m);
}

void expectNear(const Matrix4& actual, const Matrix4& expected, float tolerance = kTolerance) {
  for (int i = 0; i < 16; ++i)
    EXPECT_NEAR(elements(actual)[i], elements(expected)[i], tolerance) << "element " << i;
}

void expectExactly(const Matrix4& actual, const Matrix4& expected) {
  for (int i = 0; i < 16; ++i) EXPECT_EQ(elements(actual)[i], elements(expected)[i]) << "element " << i;
}

Vector3 cameraPosition(const Matrix4& k) {
  return {elements(k)[3], elements(k)[7], elements(k)[11]};
}

// A camera matrix with nothing special about it: turned, moved, and with a non-trivial last row.
Matrix4 unevenMatrix() {
  Matrix4 m = rotateDegrees(Matrix4(1.0f), 33.0f, Vector3(1.0f, 2.0f, -0.5f));
  m = glm::translate(m, Vector3(0.3f, -1.7f, 2.2f));
  return glm::transpose(m);
}

TEST(MatrixConventions, RotationTakesDegrees) {
  const Matrix4 r = rotateDegrees(Matrix4(1.0f), 90.0f, Vector3(0.0f, 0.0f, 1.0f));
  EXPECT_NEAR(elements(r)[1], 1.0f, kTolerance);
  EXPECT_NEAR(elements(r)[4], -1.0f, kTolerance);
  EXPECT_NEAR(elements(r)[0], 0.0f, kTolerance);
  EXPECT_NEAR(elements(r)[5], 0.0f, kTolerance);
  const glm::vec4 turned = r * glm::vec4(1.0f, 0.0f, 0.0f, 1.0f);
  EXPECT_NEAR(turned.x, 0.0f, kTolerance);
  EXPECT_NEAR(turned.y, 1.0f, kTolerance);
}

TEST(MatrixConventions, RotationAxisLengthDoesNotMatter) {
  for (float angle : {90.0f, -37.5f, 180.0f}) {
    expectNear(rotateDegrees(Matrix4(1.0f), angle, Vector3(0.0f, 0.0f, 5.0f)),
               rotateDegrees(Matrix4(1.0f), angle, Vector3(0.0f, 0.0f, 1.0f)));
    expectNear(rotateDegrees(Matrix4(1.0f), angle, Vector3(2.0f, -2.0f, 2.0f)),
               rotateDegrees(Matrix4(1.0f), angle, Vector3(1.0f, -1.0f, 1.0f)));
  }
}

TEST(MatrixConventions, PerspectiveTakesDegrees) {
  const Matrix4 p = perspectiveDegrees(60.0f, 4.0f / 3.0f, 0.1f, 100.0f);
  const float* m = elements(p);
  EXPECT_NEAR(m[5], 1.7320508f, 1e-5f);
  EXPECT_NEAR(m[0], 1.2990381f, 1e-5f);
  EXPECT_NEAR(m[10], -1.002002f, 1e-5f);
  EXPECT_NEAR(m[14], -0.2002002f, 1e-5f);
  EXPECT_EQ(m[11], -1.0f);
  for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 12, 13, 15}) EXPECT_EQ(m[i], 0.0f) << "element " << i;
}

TEST(Camera, TranslateKeepsPositionInTheLastRow) {
  Matrix4 projection, k;
  Camera camera(&projection, &k);
  camera.translate(0.0f, -1.0f, -0.5f);
  EXPECT_EQ(elements(k)[3], 0.0f);
  EXPECT_EQ(elements(k)[7], -1.0f);
  EXPECT_EQ(elements(k)[11], -0.5f);
  for (int i : {12, 13, 14}) EXPECT_EQ(elements(k)[i], 0.0f) << "element " << i;
  const Matrix4 view = glm::inverse(k);
  EXPECT_NEAR(elements(view)[7], 1.0f, kTolerance);
  EXPECT_NEAR(elements(view)[11], 0.5f, kTolerance);
}

// The operations written element-wise must equal the matrix products they stand for, and the element-wise
// translate must leave every element outside row 3 exactly as it was.
TEST(Camera, OperationsEqualTheirMatrixProducts) {
  const Matrix4 start = unevenMatrix();
  const Vector3 v(0.7f, -2.5f, 1.25f);
  const Matrix4 tT = glm::transpose(glm::translate(Matrix4(1.0f), v));
  const Matrix4 g = rotateDegrees(glm::translate(Matrix4(1.0f), Vector3(1, 2, 3)), 20.0f, Vector3(0, 1, 1));
  Matrix4 projection;

  Matrix4 k = start;
  Camera camera(&projection, &k);
  camera.translate(v.x, v.y, v.z);
  expectNear(k, tT * start, 1e-5f);
  for (int i = 0; i < 16; ++i) {
    if (i % 4 != 3) {
      EXPECT_EQ(elements(k)[i], elements(start)[i]) << "element " << i;
    }
  }

  k = start;
  camera.translateGlobal(v.x, v.y, v.z);
  expectNear(k, start * tT, 1e-5f);
  for (int i = 12; i < 16; ++i) EXPECT_EQ(elements(k)[i], elements(start)[i]) << "element " << i;

  k = start;
  camera.rotate(25.0f, 0.0f, 3.0f, 4.0f);
  expectNear(k, rotateDegrees(Matrix4(1.0f), 25.0f, Vector3(0, 3, 4)) * start);

  k = start;
  camera.multiply(g);
  expectNear(k, g * start);
  expectExactly(projection, Matrix4(1.0f));
}

// After a quarter turn about y the camera looks along world +x: its own forward is no longer world -z.
TEST(Camera, TranslateUsesOwnAxesTranslateGlobalUsesWorldAxes) {
  Matrix4 projection, own, world;
  Camera byOwnAxes(&projection, &own);
  Camera byWorldAxes(&projection, &world);
  byOwnAxes.rotate(90.0f, 0.0f, 1.0f, 0.0f);
  byWorldAxes.rotate(90.0f, 0.0f, 1.0f, 0.0f);
  const Matrix4 turned = own;

  byOwnAxes.translate(0.0f, 0.0f, -1.0f);
  byWorldAxes.translateGlobal(0.0f, 0.0f, -1.0f);

  const Vector3 ownPosition = cameraPosition(own);
  EXPECT_NEAR(ownPosition.x, 1.0f, kTolerance);
  EXPECT_NEAR(ownPosition.y, 0.0f, kTolerance);
  EXPECT_NEAR(ownPosition.z, 0.0f, kTolerance);
  const Vector3 worldPosition = cameraPosition(world);
  EXPECT_NEAR(worldPosition.x, 0.0f, kTolerance);
  EXPECT_NEAR(worldPosition.y, 0.0f, kTolerance);
  EXPECT_NEAR(worldPosition.z, -1.0f, kTolerance);
  // Neither move turns the camera.
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 3; ++r) {
      EXPECT_EQ(own[c][r], turned[c][r]);
      EXPECT_NEAR(world[c][r], turned[c][r], kTolerance);
    }
  }
}

TEST(Camera, ResetWithAndWithoutInitialMatrix) {
  Matrix4 projection, k, initial;
  Camera withoutInitial(&projection, &k);
  withoutInitial.translate(1.0f, 2.0f, 3.0f);
  withoutInitial.rotate(30.0f, 1.0f, 0.0f, 0.0f);
  withoutInitial.reset();
  expectExactly(k, Matrix4(1.0f));

  Camera withInitial(&projection, &k, &initial);
  withInitial.translate(0.0f, -1.0f, -0.5f);
  withInitial.rotate(12.0f, 0.0f, 1.0f, 0.0f);
  initial = k;
  const Matrix4 captured = k;
  withInitial.translateGlobal(4.0f, 5.0f, 6.0f);
  withInitial.multiply(rotateDegrees(Matrix4(1.0f), 45.0f, Vector3(0, 0, 1)));
  withInitial.reset();
  expectExactly(k, captured);
  expectExactly(initial, captured);
}

TEST(Camera, RotateThereAndBackRestores) {
  struct Turn {
    float angle;
    Vector3 axis;
  };
  const Turn turns[] = {{90.0f, {0, 1, 0}}, {-80.0f, {1, 0, 0}}, {17.3f, {1, 2, 3}}, {359.0f, {0, 0, -4}}};
  for (const Turn& t : turns) {
    Matrix4 projection, k = unevenMatrix();
    Camera camera(&projection, &k);
    camera.rotate(t.angle, t.axis.x, t.axis.y, t.axis.z);
    camera.rotate(-t.angle, t.axis.x, t.axis.y, t.axis.z);
    expectNear(k, unevenMatrix(), 1e-5f);
  }
}

TEST(Camera, PlayerCameraStartsBehindAndAboveTheScooter) {
  // Kept for the whole run, as in the game: a static pointer keeps it reachable.
  static Camera* camera = newPlayerCamera(800, 600);
  expectNear(*camera->projection, perspectiveDegrees(60.0f, 800.0f / 600.0f, 0.1f, 100.0f), 0.0f);
  const Vector3 position = cameraPosition(*camera->matrix);
  EXPECT_EQ(position, Vector3(0.0f, -1.0f, -0.5f));
  ASSERT_NE(camera->initialMatrix, nullptr);
  expectExactly(*camera->initialMatrix, *camera->matrix);
  // Separate matrices: moving the camera leaves its initial matrix alone.
  camera->translate(0.0f, 0.0f, -3.0f);
  camera->reset();
  EXPECT_EQ(cameraPosition(*camera->matrix), Vector3(0.0f, -1.0f, -0.5f));

  // The view matrix, applied to a world point written as a row vector, gives camera space: a point one
  // unit in front of the camera lies at (0, 0, -1).
  const Matrix4 view = glm::inverse(*camera->matrix);
  const glm::vec4 seen = glm::vec4(0.0f, -1.0f, -1.5f, 1.0f) * view;
  EXPECT_NEAR(seen.x, 0.0f, kTolerance);
  EXPECT_NEAR(seen.y, 0.0f, kTolerance);
  EXPECT_NEAR(seen.z, -1.0f, kTolerance);
  EXPECT_NEAR(seen.w, 1.0f, kTolerance);
}

TEST(Camera, LightCameraLooksDownFromAbove) {
  Matrix4 projection, k;
  Camera light = lightCamera(projection, k, 1024, 768);
  EXPECT_EQ(light.initialMatrix, nullptr);
  EXPECT_EQ(light.matrix, &k);
  EXPECT_NEAR(elements(projection)[0], 1.2990381f, 1e-5f);
  const Vector3 position = cameraPosition(k);
  EXPECT_NEAR(position.x, 0.0f, kTolerance);
  EXPECT_NEAR(position.y, 10.0f, kTolerance);
  EXPECT_NEAR(position.z, 1.0f, kTolerance);
  // Forward (-z of the camera) in world space: the placement is the transpose of the stored matrix.
  const glm::vec4 forward = glm::transpose(k) * glm::vec4(0.0f, 0.0f, -1.0f, 0.0f);
  EXPECT_NEAR(forward.y, -std::sin(80.0f * kDegreesToRadians), 1e-5f);
  EXPECT_NEAR(forward.z, -std::cos(80.0f * kDegreesToRadians), 1e-5f);
}

}  // namespace
