// Guards the collision models against answering differently from the plain all-pairs test: a tree that
// prunes a touching pair, a placement change that does not reach the next test, a remembered meeting
// pair trusted after the models have moved apart, a transform read row-major or ignored,
// the other model's placement or the one-off otherTransform mixed up, empty or unfinished models
// crashing, and models tested against themselves. Random soups under random rotations, translations and
// scales compare every answer with bruteForceCollision; grid soups under exact quarter turns and whole
// translations make exact contacts common, where pruning mistakes show first.
#include "platform/coldet/coldet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "reference/brute_force_collision.h"
#include "support/heap_in_use.h"

namespace {

using Matrix = std::array<float, 16>;
using Model = std::unique_ptr<CollisionModel3D>;

const Matrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// What a finalized model needs per triangle of a terrain: the tree (distinct vertices, corner indices,
// nodes, and the model-space boxes of the few nodes too big to be fitted) and the pose's caches (placed
// vertices and boxes of the small inner nodes, with their stamps), measured at 64 B. A copy of the
// corners as given would add 36, a model-space box for every node about 30, a cached box for every leaf
// about 25, a cached box for every triangle 52.
constexpr double kTreeAndPoseBytesPerTriangle = 64;
constexpr double kCornerCopyBytes = 36;

Matrix translation(float x, float y, float z) {
  Matrix m = kIdentity;
  m[12] = x;
  m[13] = y;
  m[14] = z;
  return m;
}

// Column-major: column c holds the image of axis c, scaled by scale[c].
Matrix rotationScaleTranslation(const float (&axis)[3], float angle, const float (&scale)[3],
                                const float (&t)[3]) {
  const float len = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
  const float x = axis[0] / len, y = axis[1] / len, z = axis[2] / len;
  const float c = std::cos(angle), s = std::sin(angle), k = 1 - c;
  const float r[3][3] = {{c + x * x * k, x * y * k - z * s, x * z * k + y * s},
                         {y * x * k + z * s, c + y * y * k, y * z * k - x * s},
                         {z * x * k - y * s, z * y * k + x * s, c + z * z * k}};
  Matrix m = kIdentity;
  for (int col = 0; col < 3; ++col) {
    for (int row = 0; row < 3; ++row) m[4 * col + row] = r[row][col] * scale[col];
  }
  m[12] = t[0];
  m[13] = t[1];
  m[14] = t[2];
  return m;
}

Model makeModel(const std::vector<float>& corners) {
  Model model(newCollisionModel3D(false));
  for (std::size_t i = 0; i + 9 <= corners.size(); i += 9) {
    model->addTriangle(&corners[i], &corners[i + 3], &corners[i + 6]);
  }
  model->finalize();
  return model;
}

// A bumpy square of cells x cells unit cells, two triangles each.
std::vector<float> terrain(int cells) {
  std::vector<float> corners;
  auto height = [](int i, int j) { return float((i * 7 + j * 3) % 5) * 0.125f; };
  for (int i = 0; i < cells; ++i) {
    for (int j = 0; j < cells; ++j) {
      const float p00[3] = {float(i), height(i, j), float(j)},
                  p10[3] = {float(i + 1), height(i + 1, j), float(j)};
      const float p11[3] = {float(i + 1), height(i + 1, j + 1), float(j + 1)};
      const float p01[3] = {float(i), height(i, j + 1), float(j + 1)};
      for (const float* p : {p00, p10, p11, p00, p11, p01}) corners.insert(corners.end(), p, p + 3);
    }
  }
  return corners;
}

// A unit cube's twelve triangles, corner at the origin.
std::vector<float> cube(float size = 1) {
  const float s = size;
  const float v[8][3] = {{0, 0, 0}, {s, 0, 0}, {s, s, 0}, {0, s, 0},
                         {0, 0, s}, {s, 0, s}, {s, s, s}, {0, s, s}};
  const int faces[12][3] = {{0, 1, 2}, {0, 2, 3}, {4, 6, 5}, {4, 7, 6}, {0, 5, 1}, {0, 4, 5},
                            {3, 2, 6}, {3, 6, 7}, {0, 3, 7}, {0, 7, 4}, {1, 5, 6}, {1, 6, 2}};
  std::vector<float> corners;
  for (const auto& f : faces) {
    for (int i : f) corners.insert(corners.end(), v[i], v[i] + 3);
  }
  return corners;
}

std::vector<float> randomSoup(std::mt19937& rng, int triangles, float spread, float size) {
  std::uniform_real_distribution<float> centre(-spread, spread), offset(-size, size);
  std::vector<float> corners;
  for (int t = 0; t < triangles; ++t) {
    const float c[3] = {centre(rng), centre(rng), centre(rng)};
    for (int i = 0; i < 9; ++i) corners.push_back(c[i % 3] + offset(rng));
  }
  return corners;
}

// Corners on the integer grid 0..3, some triangles flattened to segments or points.
std::vector<float> gridSoup(std::mt19937& rng, int triangles) {
  std::uniform_int_distribution<int> coordinate(0, 3), flatten(0, 9);
  std::vector<float> corners;
  for (int t = 0; t < triangles; ++t) {
    float tri[9];
    for (float& value : tri) value = float(coordinate(rng));
    if (flatten(rng) == 0) std::copy(tri, tri + 3, tri + 3);
    corners.insert(corners.end(), tri, tri + 9);
  }
  return corners;
}

// A quarter-turn rotation (a signed permutation matrix) and a whole translation: placed grid corners stay
// exact, so contacts between the soups are exact contacts.
Matrix gridPlacement(std::mt19937& rng) {
  static const int kPermutations[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  std::uniform_int_distribution<int> pick(0, 5), sign(0, 1), shift(-2, 2);
  const int* perm = kPermutations[pick(rng)];
  Matrix m{};
  for (int col = 0; col < 3; ++col) m[4 * col + perm[col]] = sign(rng) ? 1.0f : -1.0f;
  m[12] = float(shift(rng));
  m[13] = float(shift(rng));
  m[14] = float(shift(rng));
  m[15] = 1;
  return m;
}

Matrix randomPlacement(std::mt19937& rng, float reach) {
  std::uniform_real_distribution<float> unit(-1, 1), angle(0, 6.2831853f), scale(0.5f, 2.0f),
      move(-reach, reach);
  const float axis[3] = {unit(rng), unit(rng), unit(rng) + 0.01f};
  const bool uniform = rng() % 2 == 0;
  const float s = scale(rng);
  const float scales[3] = {s, uniform ? s : scale(rng), uniform ? s : scale(rng)};
  const float t[3] = {move(rng), move(rng), move(rng)};
  return rotationScaleTranslation(axis, angle(rng), scales, t);
}

TEST(CollisionModel, RandomSoupsUnderRandomPlacementsMatchBruteForce) {
  std::mt19937 rng(1234);
  std::uniform_int_distribution<int> count(1, 40);
  int hits = 0;
  const int kRounds = 1500;
  for (int round = 0; round < kRounds; ++round) {
    Model a = makeModel(randomSoup(rng, count(rng), 1.0f, 0.4f));
    Model b = makeModel(randomSoup(rng, count(rng), 1.0f, 0.4f));
    const Matrix ta = randomPlacement(rng, 1.5f), tb = randomPlacement(rng, 1.5f);
    a->setTransform(ta.data());
    b->setTransform(tb.data());
    const bool expected = bruteForceCollision(*a, *b);
    ASSERT_EQ(a->collision(b.get()), expected) << "round " << round;
    ASSERT_EQ(b->collision(a.get()), expected) << "round " << round << " (reversed)";
    hits += expected;
  }
  EXPECT_GT(hits, kRounds / 5);
  EXPECT_LT(hits, kRounds * 4 / 5);
}

TEST(CollisionModel, GridSoupsWithExactContactsMatchBruteForce) {
  std::mt19937 rng(99);
  std::uniform_int_distribution<int> count(1, 16);
  int hits = 0;
  const int kRounds = 2000;
  for (int round = 0; round < kRounds; ++round) {
    Model a = makeModel(gridSoup(rng, count(rng)));
    Model b = makeModel(gridSoup(rng, count(rng)));
    const Matrix ta = gridPlacement(rng), tb = gridPlacement(rng);
    a->setTransform(ta.data());
    b->setTransform(tb.data());
    const bool expected = bruteForceCollision(*a, *b);
    ASSERT_EQ(a->collision(b.get()), expected) << "round " << round;
    hits += expected;
  }
  EXPECT_GT(hits, kRounds / 5);
  EXPECT_LT(hits, kRounds * 4 / 5);
}

// Cubes sliding into face contact: the touching placement must collide, a hair further must not.
TEST(CollisionModel, FaceContactOfPlacedCubes) {
  Model a = makeModel(cube()), b = makeModel(cube());
  const struct {
    float x;
    bool meet;
  } kSteps[] = {{0.5f, true}, {1.0f, true}, {1.0f + 1.0f / 65536, false}, {3.0f, false}, {-1.0f, true}};
  for (const auto& step : kSteps) {
    b->setTransform(translation(step.x, 0.25f, -0.5f).data());
    EXPECT_EQ(a->collision(b.get()), step.meet) << "x " << step.x;
    EXPECT_EQ(bruteForceCollision(*a, *b), step.meet) << "x " << step.x;
  }
}

// The scooter on an obstacle and off it again: each setTransform must reach the next test.
TEST(CollisionModel, TranslatedOntoAnotherCollidesAndBackDoesNot) {
  Model obstacle = makeModel(cube(2));
  Model scooter = makeModel(cube(0.5f));
  obstacle->setTransform(translation(10, 0, -20).data());
  // Straddling the obstacle's face: surfaces meet. (A model wholly inside another touches no triangle.)
  const Matrix onto = translation(9.75f, 0.5f, -19.5f);
  const Matrix away = translation(0, 0, 0);
  for (int lap = 0; lap < 3; ++lap) {
    scooter->setTransform(onto.data());
    EXPECT_TRUE(scooter->collision(obstacle.get()));
    EXPECT_TRUE(obstacle->collision(scooter.get()));
    scooter->setTransform(away.data());
    EXPECT_FALSE(scooter->collision(obstacle.get()));
    EXPECT_FALSE(obstacle->collision(scooter.get()));
  }
}

// Column-major means translation sits in elements 12..14; a row-major reading would put it in 3, 7, 11.
TEST(CollisionModel, TransformIsColumnMajor) {
  Model a = makeModel(cube()), b = makeModel(cube());
  Matrix rowMajorLooking = kIdentity;
  rowMajorLooking[3] = 5;  // harmless in column-major: the bottom row of a point's w stays unused
  b->setTransform(rowMajorLooking.data());
  EXPECT_TRUE(a->collision(b.get()));
  // A quarter turn about z maps x to y: column 0 is (0, 1, 0). The cube then spans x in [-1, 0].
  const Matrix quarterTurn = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, -1.5f, 0, 0, 1};
  b->setTransform(quarterTurn.data());
  EXPECT_FALSE(a->collision(b.get()));
  const Matrix quarterTurnTouching = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1.0f, 0, 0, 1};
  b->setTransform(quarterTurnTouching.data());
  EXPECT_TRUE(a->collision(b.get()));
}

TEST(CollisionModel, IdentityPlacementBeforeAnySetTransform) {
  Model a = makeModel(cube()), b = makeModel(cube());
  EXPECT_TRUE(a->collision(b.get()));
  Model c = makeModel(cube());
  c->setTransform(translation(5, 0, 0).data());
  EXPECT_FALSE(a->collision(c.get()));
}

TEST(CollisionModel, OtherTransformOverridesOnceAndLeavesThePlacementAlone) {
  std::mt19937 rng(5);
  Model a = makeModel(randomSoup(rng, 30, 1, 0.4f)), b = makeModel(randomSoup(rng, 30, 1, 0.4f));
  b->setTransform(translation(10, 0, 0).data());
  const Matrix overlay = kIdentity;
  EXPECT_TRUE(a->collision(b.get(), -1, 0, overlay.data()));
  EXPECT_EQ(a->collision(b.get(), -1, 0, overlay.data()), bruteForceCollision(*a, *b, overlay.data()));
  EXPECT_FALSE(a->collision(b.get()));
  EXPECT_FALSE(b->collision(a.get()));
  for (int round = 0; round < 200; ++round) {
    const Matrix ta = randomPlacement(rng, 1.5f), tb = randomPlacement(rng, 1.5f);
    a->setTransform(ta.data());
    ASSERT_EQ(a->collision(b.get(), -1, 0, tb.data()), bruteForceCollision(*a, *b, tb.data())) << round;
  }
}

TEST(CollisionModel, EmptyModelsNeverCollide) {
  Model empty = makeModel({}), other = makeModel({});
  Model full = makeModel(cube());
  EXPECT_FALSE(empty->collision(other.get()));
  EXPECT_FALSE(empty->collision(full.get()));
  EXPECT_FALSE(full->collision(empty.get()));
  EXPECT_FALSE(empty->collision(empty.get()));
  EXPECT_FALSE(bruteForceCollision(*empty, *full));
  EXPECT_FALSE(full->collision(nullptr));
}

TEST(CollisionModel, AgainstItselfActsAsTwoCopies) {
  std::mt19937 rng(8);
  Model a = makeModel(randomSoup(rng, 50, 1, 0.3f));
  a->setTransform(randomPlacement(rng, 3).data());
  EXPECT_TRUE(a->collision(a.get()));
  EXPECT_TRUE(bruteForceCollision(*a, *a));
  const Matrix far = translation(50, 0, 0);
  EXPECT_FALSE(a->collision(a.get(), -1, 0, far.data()));
  EXPECT_EQ(a->collision(a.get(), -1, 0, far.data()), bruteForceCollision(*a, *a, far.data()));
}

// The caller's array may change after setTransform or addTriangle; the model must have its own copy.
TEST(CollisionModel, KeepsCopiesOfTrianglesAndTransforms) {
  Model a = makeModel(cube());
  Model b(newCollisionModel3D());
  float corners[9] = {0.5f, 0.5f, -1, 0.5f, 0.5f, 2, 0.6f, 0.5f, 2};
  b->addTriangle(corners, corners + 3, corners + 6);
  b->finalize();
  Matrix m = kIdentity;
  b->setTransform(m.data());
  std::fill(std::begin(corners), std::end(corners), 100.0f);
  m[12] = 100;
  EXPECT_TRUE(a->collision(b.get()));
}

// Triangles added after finalize count; a model never finalized is built on first use.
TEST(CollisionModel, TrianglesAddedLateStillCount) {
  Model a = makeModel(cube());
  Model b = makeModel({});
  const float p[3] = {0.5f, 0.5f, 0.5f}, q[3] = {0.6f, 0.5f, 0.5f}, r[3] = {0.5f, 0.6f, 0.5f};
  b->addTriangle(p, q, r);
  EXPECT_TRUE(b->collision(a.get()) == bruteForceCollision(*b, *a));
  Model unfinished(newCollisionModel3D());
  unfinished->addTriangle(p, q, r);
  EXPECT_TRUE(unfinished->collision(unfinished.get()));
}

// The corners are kept once, in the tree, from finalize on: a triangle added later must join the ones the
// tree holds, a second finalize must not rebuild from nothing, and the corners handed out must still be
// every triangle added.
TEST(CollisionModel, FinalizedTrianglesSurviveLateAdditionsAndSecondFinalize) {
  std::vector<float> corners = cube();
  Model model = makeModel(corners);
  const std::vector<float> late = {10, 0, 0, 11, 0, 0, 10, 1, 0};
  model->addTriangle(&late[0], &late[3], &late[6]);
  model->finalize();
  model->finalize();
  corners.insert(corners.end(), late.begin(), late.end());
  auto triangles = [](const std::vector<float>& flat) {
    std::vector<std::array<float, 9>> list(flat.size() / 9);
    for (std::size_t t = 0; t < list.size(); ++t) std::copy_n(&flat[9 * t], 9, list[t].begin());
    std::sort(list.begin(), list.end());
    return list;
  };
  EXPECT_EQ(triangles(model->triangleCorners()), triangles(corners));
  Model probe = makeModel(cube(0.2f));
  for (const Matrix& at : {translation(0.9f, 0.4f, 0.4f), translation(10.1f, 0.1f, -0.1f)})
    EXPECT_TRUE(probe->collision(model.get(), -1, 0, at.data()) ||
                model->collision(probe.get(), -1, 0, at.data()))
        << "at x " << at[12];
  const Matrix between = translation(5, 0, 0);
  EXPECT_FALSE(model->collision(probe.get(), -1, 0, between.data()));
}

// A floor's collision model stays in memory for the whole race: once finalized, it must hold its tree and
// its pose, not the 36-byte copy of each triangle it was given, nor model-space boxes for the small nodes
// whose boxes are fitted to their placed corners, nor fitted boxes of leaves, which their two or three
// triangles' boxes give at once. Measured on the heap, so that a copy kept anywhere in
// the model shows.
TEST(CollisionModel, FinalizedModelHoldsOnlyItsTreeAndPose) {
#ifdef HQ_SANITIZED
  GTEST_SKIP() << "the sanitizers' allocator keeps its own books";
#endif
  const std::vector<float> corners = terrain(160);
  const std::size_t triangles = corners.size() / 9;
  const std::size_t before = heapInUse();
  Model model = makeModel(corners);
  const double heldPerTriangle = double(heapInUse() - before) / double(triangles);
  std::printf("a finalized model holds %.1f bytes per triangle\n", heldPerTriangle);
  EXPECT_LT(heldPerTriangle, kTreeAndPoseBytesPerTriangle + 0.5 * kCornerCopyBytes);
}

TEST(CollisionModel, NonFiniteInputsNeitherCrashNorCollide) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  Model a = makeModel(cube());
  std::vector<float> poisoned = cube();
  poisoned[4] = nan;
  poisoned[20] = inf;
  poisoned[30] = -inf;
  Model b = makeModel(poisoned);
  EXPECT_EQ(a->collision(b.get()), bruteForceCollision(*a, *b));
  Matrix nanMatrix = kIdentity;
  nanMatrix[13] = nan;
  b->setTransform(nanMatrix.data());
  EXPECT_FALSE(a->collision(b.get()));
  EXPECT_FALSE(bruteForceCollision(*a, *b));
  Matrix infMatrix = kIdentity;
  infMatrix[0] = inf;
  a->setTransform(infMatrix.data());
  b->setTransform(kIdentity.data());
  EXPECT_EQ(a->collision(b.get()), bruteForceCollision(*a, *b));
}

// A model of thousands of triangles exercises deep trees; a flat one exercises coplanar leaf boxes.
TEST(CollisionModel, LargeTerrainAgainstSmallSoupMatchesBruteForce) {
  const int kCells = 40;
  Model floor = makeModel(terrain(kCells));
  floor->setTransform(translation(0, -2.2f, 0).data());
  std::mt19937 rng(31);
  Model wheel = makeModel(randomSoup(rng, 60, 0.3f, 0.1f));
  std::uniform_real_distribution<float> across(0, float(kCells)), up(-2.6f, -1.6f);
  int hits = 0;
  for (int round = 0; round < 150; ++round) {
    const float axis[3] = {0, 0, 1}, scale[3] = {1, 1, 1};
    const float t[3] = {across(rng), up(rng), across(rng)};
    wheel->setTransform(rotationScaleTranslation(axis, float(round), scale, t).data());
    const bool expected = bruteForceCollision(*wheel, *floor);
    ASSERT_EQ(wheel->collision(floor.get()), expected) << round;
    ASSERT_EQ(floor->collision(wheel.get()), expected) << round;
    hits += expected;
  }
  EXPECT_GT(hits, 20);
  EXPECT_LT(hits, 130);
}

// The landing correction: a soup sunk into the floor and lifted a little at a time, tested after every
// lift. The model remembers the pair it found last; that memory must never outlive the contact.
TEST(CollisionModel, LiftedStepByStepMatchesBruteForceAtEveryStep) {
  std::vector<float> floorCorners;
  for (int i = 0; i < 8; ++i) {
    for (int j = 0; j < 8; ++j) {
      const float x = float(i), z = float(j), h = 0.05f * float((i + 2 * j) % 3);
      const float p00[3] = {x, h, z}, p10[3] = {x + 1, h, z}, p11[3] = {x + 1, h, z + 1},
                  p01[3] = {x, h, z + 1};
      for (const float* p : {p00, p01, p11, p00, p11, p10}) floorCorners.insert(floorCorners.end(), p, p + 3);
    }
  }
  Model floor = makeModel(floorCorners);
  floor->setTransform(translation(0, -2.2f, 0).data());
  std::mt19937 rng(17);
  Model wheel = makeModel(randomSoup(rng, 80, 0.25f, 0.1f));
  std::uniform_real_distribution<float> across(1, 7), angle(0, 6.28f);
  int lifts = 0;
  for (int landing = 0; landing < 20; ++landing) {
    const float axis[3] = {1, 0, 0}, scale[3] = {1, 1, 1};
    const float x = across(rng), z = across(rng), spin = angle(rng);
    for (float lift = -0.15f; lift < 0.5f; lift += 0.02f) {
      const float t[3] = {x, -2.2f + lift, z};
      wheel->setTransform(rotationScaleTranslation(axis, spin, scale, t).data());
      const bool expected = bruteForceCollision(*wheel, *floor);
      ASSERT_EQ(wheel->collision(floor.get()), expected) << "landing " << landing << " lift " << lift;
      if (!expected) break;
      ++lifts;
    }
  }
  EXPECT_GT(lifts, 100);
}

}  // namespace
