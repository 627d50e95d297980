// Guards against models that break the contracts the game and the textures rely on: faces wound against
// their normals (culled or lit from behind), wheels that lose the floor as they spin, number-wheel digits
// that show the wrong band, sideways or mirrored, drums that sink into the rider, a sky box cell on the
// wrong face or upside down, signs and sprite facing away from the camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "support/model_file.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct ModelBudget {
  const char* file;
  size_t minFaces, maxFaces;
};

const ModelBudget kModels[] = {
    {"boden_gerade.obj", 1000, 60000},
    {"boden_kurve_klein.obj", 1000, 60000},
    {"boden_kurve_gross.obj", 1000, 60000},
    {"boden_uebergang.obj", 1000, 60000},
    {"finish.obj", 20, 2000},
    {"boom.obj", 500, 30000},
    {"babylon.obj", 500, 30000},
    {"ghoul.obj", 500, 30000},
    {"wheels.obj", 300, 8000},
    {"kasten.obj", 300, 8000},
    {"man.obj", 300, 8000},
    {"numberWheel.obj", 20, 200},
    {"skybox.obj", 12, 200},
    {"lap2.obj", 2, 200},
    {"record.obj", 2, 200},
    {"square.obj", 2, 200},
};

glm::dvec3 faceNormal(const ModelFace& f) {
  return glm::cross(f.corners[1].position - f.corners[0].position,
                    f.corners[2].position - f.corners[0].position);
}

TEST(Models, EveryModelHasFacesWoundWithTheirNormals) {
  for (const ModelBudget& m : kModels) {
    std::vector<ModelFace> faces = readModel(m.file);
    EXPECT_GE(faces.size(), m.minFaces) << m.file;
    EXPECT_LE(faces.size(), m.maxFaces) << m.file;
    int against = 0;
    for (const ModelFace& f : faces) {
      glm::dvec3 mean = f.corners[0].normal + f.corners[1].normal + f.corners[2].normal;
      against += glm::dot(faceNormal(f), mean) <= 0.0;
      for (const ModelCorner& c : f.corners) ASSERT_NEAR(glm::length(c.normal), 1.0, 2e-3) << m.file;
      ASSERT_FALSE(f.material.empty()) << m.file << ": a face before any material";
    }
    EXPECT_EQ(against, 0) << m.file;
  }
}

TEST(Models, WheelsTouchTheFloorAtEverySpinAngle) {
  // The axle rides 0.33 above the floor; the floor test needs the tyre below that at any angle, and
  // the landing correction leaves it at most 0.01 deep, so the lowest point must hardly move as it spins.
  std::vector<ModelFace> wheels = readModel("wheels.obj");
  ASSERT_FALSE(wheels.empty());
  double shallowest = 1e9, widest = 0.0, minX = 1e9, maxX = -1e9;
  for (int step = 0; step < 3600; ++step) {
    double a = 2.0 * kPi * step / 3600, c = std::cos(a), s = std::sin(a);
    double deepest = 0.0;
    for (const ModelFace& f : wheels)
      for (const ModelCorner& k : f.corners) deepest = std::min(deepest, k.position.y * c - k.position.z * s);
    shallowest = std::min(shallowest, -deepest);
  }
  for (const ModelFace& f : wheels)
    for (const ModelCorner& k : f.corners) {
      widest = std::max(widest, std::hypot(k.position.y, k.position.z));
      minX = std::min(minX, k.position.x);
      maxX = std::max(maxX, k.position.x);
    }
  EXPECT_GT(shallowest, 0.3399);
  EXPECT_LT(widest, 0.3401);
  EXPECT_NEAR(minX, -maxX, 1e-6) << "two wheels, one each side of the axle";
}

TEST(Models, ScooterStaysBelowTheCameraAndAboveTheFloor) {
  for (const char* file : {"kasten.obj", "man.obj"}) {
    double low = 1e9, high = -1e9;
    for (const ModelFace& f : readModel(file))
      for (const ModelCorner& c : f.corners) {
        low = std::min(low, c.position.y);
        high = std::max(high, c.position.y);
      }
    EXPECT_GT(low, -0.3) << file << " would scrape the floor";
    EXPECT_LT(high, 0.87) << file << " would hide the road from the camera";
  }
}

// Digit d of a number-wheel face: the band its texture coordinates lie in.
int digitOf(const ModelFace& f) {
  double v = (f.corners[0].uv.y + f.corners[1].uv.y + f.corners[2].uv.y) / 3.0;
  return static_cast<int>(std::floor(v * 10.0));
}

// Turn by 36d degrees about (-1, 0, 0), as the game turns the wheel to show digit d.
glm::dvec3 turnedToDigit(const glm::dvec3& p, int d) {
  double a = 36.0 * d * kPi / 180.0;
  return {p.x, p.y * std::cos(a) + p.z * std::sin(a), -p.y * std::sin(a) + p.z * std::cos(a)};
}

TEST(Models, NumberWheelShowsEachDigitUprightTowardsTheCamera) {
  std::set<int> digits;
  for (const ModelFace& f : readModel("numberWheel.obj")) {
    if (f.material != "digits") continue;
    int d = digitOf(f);
    ASSERT_GE(d, 0);
    ASSERT_LE(d, 9);
    digits.insert(d);
    EXPECT_GT(turnedToDigit(f.corners[0].normal, d).z, 0.999) << "digit " << d << " does not face the camera";
    for (const ModelCorner& a : f.corners) {
      EXPECT_GE(a.uv.y, d / 10.0 - 1e-6);
      EXPECT_LE(a.uv.y, (d + 1) / 10.0 + 1e-6);
      for (const ModelCorner& b : f.corners) {
        glm::dvec3 pa = turnedToDigit(a.position, d), pb = turnedToDigit(b.position, d);
        // Upright: higher v is higher up; read from behind: higher u is further right (+x).
        if (a.uv.y > b.uv.y + 1e-6) {
          EXPECT_GT(pa.y, pb.y) << "digit " << d << " upside down";
        }
        if (a.uv.x > b.uv.x + 1e-6) {
          EXPECT_GT(pa.x, pb.x) << "digit " << d << " mirrored";
        }
      }
    }
  }
  EXPECT_EQ(digits.size(), 10u);
}

TEST(Models, NumberWheelsFitSideBySideBehindTheRider) {
  double radius = 0.0, halfWidth = 0.0;
  for (const ModelFace& f : readModel("numberWheel.obj"))
    for (const ModelCorner& c : f.corners) {
      radius = std::max(radius, std::hypot(c.position.y, c.position.z));
      halfWidth = std::max(halfWidth, std::abs(c.position.x));
    }
  EXPECT_LT(radius, 0.077 / 2.0) << "rows 0.077 apart would overlap";
  EXPECT_LT(halfWidth, 0.038) << "the two wheels of a row would overlap";
  // Rows rise by 0.077 and recede by 0.004; the rider's back must stay in front of every drum.
  for (int row = 0; row < 3; ++row) {
    double y = 0.42 + 0.077 * row, z = 0.236 - 0.004 * row;
    for (const ModelFace& f : readModel("man.obj"))
      for (const ModelCorner& c : f.corners)
        if (std::abs(c.position.x) < 0.038 + halfWidth && std::abs(c.position.y - y) < radius) {
          EXPECT_LT(c.position.z, z - radius) << "row " << row << " sinks into the rider";
        }
  }
}

struct SkyCell {
  glm::dvec3 direction, right, up;
  int column, row;
};

TEST(Models, SkyBoxShowsEachCellUprightFromInside) {
  const SkyCell cells[] = {
      {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}, 0, 1},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}, 1, 1},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}, 2, 1},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}, 0, 0},
      {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}, 1, 0}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}, 2, 0},
  };
  std::vector<ModelFace> faces = readModel("skybox.obj");
  ASSERT_EQ(faces.size(), 12u);
  for (const ModelFace& f : faces) {
    glm::dvec3 centre = (f.corners[0].position + f.corners[1].position + f.corners[2].position) / 3.0;
    const SkyCell* cell = nullptr;
    for (const SkyCell& c : cells)
      if (glm::dot(glm::normalize(centre), c.direction) > 0.5) cell = &c;
    ASSERT_NE(cell, nullptr);
    EXPECT_LT(glm::dot(faceNormal(f), cell->direction), 0.0) << "faces outwards";
    for (const ModelCorner& a : f.corners) {
      EXPECT_GE(a.uv.x, cell->column / 3.0);
      EXPECT_LE(a.uv.x, (cell->column + 1) / 3.0);
      EXPECT_GE(a.uv.y, cell->row / 2.0);
      EXPECT_LE(a.uv.y, (cell->row + 1) / 2.0);
      // From the camera, 2.3 units off centre at most, every corner lies inside the far plane.
      EXPECT_LT(glm::length(a.position) + 2.3, 100.0);
      EXPECT_GT(glm::length(a.position), 40.0);
      for (const ModelCorner& b : f.corners) {
        glm::dvec3 d = a.position - b.position;
        if (a.uv.x > b.uv.x + 1e-6) {
          EXPECT_GT(glm::dot(d, cell->right), 0.0);
        }
        if (a.uv.y > b.uv.y + 1e-6) {
          EXPECT_GT(glm::dot(d, cell->up), 0.0);
        }
      }
    }
  }
}

struct FlatModel {
  const char* file;
  double halfWidth, halfHeight;
};

TEST(Models, SignsAndSpriteFaceTheCameraWithTheirPicturesUpright) {
  const FlatModel flats[] = {{"lap2.obj", 3.0, 1.5}, {"record.obj", 3.0, 1.5}, {"square.obj", 0.5, 0.5}};
  for (const FlatModel& m : flats) {
    std::vector<ModelFace> faces = readModel(m.file);
    ASSERT_FALSE(faces.empty()) << m.file;
    for (const ModelFace& f : faces) {
      EXPECT_GT(faceNormal(f).z, 0.0) << m.file;
      for (const ModelCorner& c : f.corners) {
        EXPECT_NEAR(c.position.z, 0.0, 1e-9) << m.file;
        EXPECT_NEAR(c.uv.x, (c.position.x + m.halfWidth) / (2.0 * m.halfWidth), 1e-5) << m.file;
        EXPECT_NEAR(c.uv.y, (c.position.y + m.halfHeight) / (2.0 * m.halfHeight), 1e-5) << m.file;
        EXPECT_LE(std::abs(c.position.x), m.halfWidth + 1e-9) << m.file;
        EXPECT_LE(std::abs(c.position.y), m.halfHeight + 1e-9) << m.file;
      }
    }
  }
}

}  // namespace
