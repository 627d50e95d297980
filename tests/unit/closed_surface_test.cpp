// Guards the judgement that lets the scene pass leave out the backs of a model: only a surface that
// wraps a solid with its fronts outwards counts as closed, cracks up to the accepted share included;
// open sheets, inside-out solids, sheets doubled back on themselves and damaged models never do. The
// shipped models the scene pass relies on are judged as the culling needs.
#include "render/closed_surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "assets/mesh.h"
#include "platform/config.h"

namespace {

using Triangle = std::array<glm::vec3, 3>;

Mesh meshOf(const std::vector<Triangle>& triangles) {
  testing::internal::CaptureStdout();
  config().modelFolder = "/nonexistent/";
  Mesh mesh("none.obj", false, false);
  testing::internal::GetCapturedStdout();
  for (const Triangle& t : triangles)
    for (const glm::vec3& p : t) mesh.positions.insert(mesh.positions.end(), {p.x, p.y, p.z, 1.0f});
  mesh.vertexCount = static_cast<int>(3 * triangles.size());
  mesh.faceCount = static_cast<int>(triangles.size());
  return mesh;
}

// The unit cube's twelve triangles, counter-clockwise seen from outside.
std::vector<Triangle> cube() {
  std::vector<Triangle> triangles;
  for (int axis = 0; axis < 3; ++axis) {
    for (int side = 0; side < 2; ++side) {
      auto at = [&](float u, float v) {
        glm::vec3 p;
        p[axis] = static_cast<float>(side);
        p[(axis + 1) % 3] = u;
        p[(axis + 2) % 3] = v;
        return p;
      };
      glm::vec3 a = at(0, 0), b = at(1, 0), c = at(1, 1), d = at(0, 1);
      if (side == 0) std::swap(b, d);  // the near side faces the other way
      triangles.push_back({a, b, c});
      triangles.push_back({a, c, d});
    }
  }
  return triangles;
}

std::vector<Triangle> turnedInsideOut(std::vector<Triangle> triangles) {
  for (Triangle& t : triangles) std::swap(t[1], t[2]);
  return triangles;
}

std::vector<Triangle> joined(std::vector<Triangle> a, const std::vector<Triangle>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A cube of ten-by-ten squares per side: one square missing leaves a crack of 4 open edges in 1200.
std::vector<Triangle> finelyCutCube(bool withCrack) {
  std::vector<Triangle> triangles;
  const int n = 10;
  for (int axis = 0; axis < 3; ++axis) {
    for (int side = 0; side < 2; ++side) {
      for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
          if (withCrack && axis == 0 && side == 1 && i == 4 && j == 4) continue;
          auto at = [&](int u, int v) {
            glm::vec3 p;
            p[axis] = static_cast<float>(side);
            p[(axis + 1) % 3] = static_cast<float>(u) / n;
            p[(axis + 2) % 3] = static_cast<float>(v) / n;
            return p;
          };
          glm::vec3 a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
          if (side == 0) std::swap(b, d);
          triangles.push_back({a, b, c});
          triangles.push_back({a, c, d});
        }
      }
    }
  }
  return triangles;
}

TEST(ClosedSurface, OnlyOutwardSolidsCountAsClosed) {
  const std::vector<Triangle> box = cube();
  std::vector<Triangle> lidless(box.begin(), box.end() - 2);
  std::vector<Triangle> sheet(box.begin(), box.begin() + 2);
  std::vector<Triangle> damaged = box;
  damaged[5][1].x = NAN;
  const struct {
    const char* name;
    std::vector<Triangle> triangles;
    bool closed;
  } cases[] = {
      {"a cube, fronts outwards", box, true},
      {"a cube with a crack of one small square in 600", finelyCutCube(true), true},
      {"the same cube without the crack", finelyCutCube(false), true},
      {"a cube turned inside out (a sky box seen from within)", turnedInsideOut(box), false},
      {"a cube without its lid: a sixth of it open", lidless, false},
      {"an open square", sheet, false},
      {"a square listed once from each side", joined(sheet, turnedInsideOut(sheet)), false},
      {"a cube with a damaged corner", damaged, false},
      {"nothing at all", {}, false},
  };
  for (const auto& c : cases) {
    const Mesh mesh = meshOf(c.triangles);
    const ClosedSurface surface(mesh);
    EXPECT_EQ(surface.closed, c.closed) << c.name << " (open share " << surface.openEdgeShare << ")";
  }
}

TEST(ClosedSurface, TheBoxHoldsTheWholeModel) {
  std::vector<Triangle> triangles = cube();
  for (Triangle& t : triangles)
    for (glm::vec3& p : t) p = p * glm::vec3(2, 3, 4) - glm::vec3(1, 0, 5);
  const ClosedSurface surface(meshOf(triangles));
  EXPECT_TRUE(surface.closed);
  EXPECT_EQ(surface.lower, glm::vec3(-1, 0, -5));
  EXPECT_EQ(surface.upper, glm::vec3(1, 3, -1));
}

// The solids of the shipped course (scooter, rider, number wheels, obstacles, floors) are closed up to
// their cracks; the signs, seen from both sides, and the sky box, seen from within, are not.
TEST(ClosedSurface, ShippedModels) {
  const struct {
    const char* file;
    bool closed;
  } cases[] = {{"wheels.obj", true},       {"kasten.obj", true},  {"man.obj", true},
               {"ghoul.obj", true},        {"babylon.obj", true}, {"boom.obj", true},
               {"boden_gerade.obj", true}, {"lap2.obj", false},   {"record.obj", false},
               {"square.obj", false},      {"skybox.obj", false}, {"numberWheel.obj", true}};
  config().modelFolder = std::string(HQ_SOURCE_DIR) + "/data/Harrowquill2/models/";
  for (const auto& c : cases) {
    testing::internal::CaptureStdout();
    const Mesh mesh(c.file, false, false);
    testing::internal::GetCapturedStdout();
    ASSERT_GT(mesh.vertexCount, 0) << c.file;
    const ClosedSurface surface(mesh);
    EXPECT_EQ(surface.closed, c.closed) << c.file << " (open share " << surface.openEdgeShare << ")";
  }
}

}  // namespace
