// Guards the shared corners the vertex arrays are filled from: a corner is shared only when all four of
// its attributes are equal bit for bit, and every corner of the mesh reads back, through its index,
// exactly as the mesh lists it.
#include "assets/indexed_vertices.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <glm/glm.hpp>
#include <map>
#include <string>
#include <vector>

#include "assets/mesh.h"
#include "platform/config.h"
#include "reference/listed_corners.h"

namespace {

struct Corner {
  float x, y, z;
  float normalY = 1;
  float u = 0;
  float red = 1;
};

Mesh meshOf(const std::vector<Corner>& corners) {
  testing::internal::CaptureStdout();
  config().modelFolder = "/nonexistent/";
  Mesh mesh("none.obj", false, false);
  testing::internal::GetCapturedStdout();
  for (const Corner& c : corners) {
    mesh.positions.insert(mesh.positions.end(), {c.x, c.y, c.z, 1.0f});
    mesh.normals.insert(mesh.normals.end(), {0.0f, c.normalY, 0.0f});
    mesh.texCoords.insert(mesh.texCoords.end(), {c.u, 0.5f});
    mesh.colours.insert(mesh.colours.end(), {c.red, 1.0f, 1.0f});
  }
  mesh.vertexCount = static_cast<int>(corners.size());
  return mesh;
}

bool sameBits(const std::vector<float>& a, size_t aAt, const std::vector<float>& b, size_t bAt, size_t n) {
  return std::memcmp(&a[aAt], &b[bAt], n * sizeof(float)) == 0;
}

// Every corner, looked up through its index, is the mesh's corner bit for bit.
void expectCornersReadBack(const Mesh& mesh, const IndexedVertices& v) {
  ASSERT_EQ(v.indices.size(), static_cast<size_t>(mesh.vertexCount));
  for (size_t corner = 0; corner < v.indices.size(); ++corner) {
    const size_t at = v.indices[corner];
    ASSERT_LT(at, static_cast<size_t>(v.vertexCount()));
    EXPECT_TRUE(sameBits(v.positions, 4 * at, mesh.positions, 4 * corner, 4)) << "corner " << corner;
    EXPECT_TRUE(sameBits(v.normals, 3 * at, mesh.normals, 3 * corner, 3)) << "corner " << corner;
    EXPECT_TRUE(sameBits(v.texCoords, 2 * at, mesh.texCoords, 2 * corner, 2)) << "corner " << corner;
    EXPECT_TRUE(sameBits(v.colours, 3 * at, mesh.colours, 3 * corner, 3)) << "corner " << corner;
  }
}

TEST(IndexedVertices, SharesOnlyCornersEqualInEveryAttribute) {
  const struct {
    const char* what;
    std::vector<Corner> corners;
    int vertices;
    std::vector<uint32_t> indices;
  } cases[] = {
      {"a quad's two triangles share their edge",
       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}},
       4,
       {0, 1, 2, 2, 1, 3}},
      {"another normal, texture coordinate or colour keeps a corner apart",
       {{0, 0, 0}, {0, 0, 0, 0.5f}, {0, 0, 0, 1, 0.25f}, {0, 0, 0, 1, 0, 0.5f}, {0, 0, 0}},
       4,
       {0, 1, 2, 3, 0}},
      {"minus zero is not zero", {{0, 0, 0}, {-0.0f, 0, 0}, {0, 0, 0}}, 2, {0, 1, 0}},
      {"the same damaged corner twice is one vertex", {{NAN, 0, 0}, {NAN, 0, 0}, {1, 0, 0}}, 2, {0, 0, 1}},
      {"no corners", {}, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Mesh mesh = meshOf(c.corners);
    const IndexedVertices shared = IndexedVertices::shared(mesh);
    EXPECT_EQ(shared.vertexCount(), c.vertices);
    EXPECT_EQ(shared.indices, c.indices);
    expectCornersReadBack(mesh, shared);
    const IndexedVertices listed = cornersAsListed(mesh);
    EXPECT_EQ(listed.vertexCount(), mesh.vertexCount);
    expectCornersReadBack(mesh, listed);
  }
}

// A model-sized mesh whose corners come back again and again in a scrambled order: each is found again
// however crowded the lookup gets, and the vertices are numbered in order of first use.
TEST(IndexedVertices, ManyRepeatedCornersAreNumberedByFirstUse) {
  constexpr int kDistinct = 701, kCorners = 3000;  // 37 steps through every number below a prime
  std::vector<Corner> corners;
  std::vector<uint32_t> expected;
  std::map<int, uint32_t> numberOf;
  for (int i = 0; i < kCorners; ++i) {
    const int which = (i * 37) % kDistinct;
    corners.push_back({static_cast<float>(which % 10), static_cast<float>(which / 10), 0, 1, 0.5f});
    expected.push_back(numberOf.emplace(which, static_cast<uint32_t>(numberOf.size())).first->second);
  }
  const Mesh mesh = meshOf(corners);
  const IndexedVertices shared = IndexedVertices::shared(mesh);
  EXPECT_EQ(shared.vertexCount(), kDistinct);
  EXPECT_EQ(shared.indices, expected);
  expectCornersReadBack(mesh, shared);
}

// A mesh whose attribute arrays are shorter than its corner count reads zeros past their ends (w = 1).
TEST(IndexedVertices, ShortArraysReadAsZeros) {
  Mesh mesh = meshOf({{2, 3, 4}});
  mesh.normals.clear();
  mesh.vertexCount = 3;
  const IndexedVertices v = IndexedVertices::shared(mesh);
  EXPECT_EQ(v.vertexCount(), 2);
  EXPECT_EQ(v.indices, (std::vector<uint32_t>{0, 1, 1}));
  EXPECT_EQ(std::vector<float>(v.positions.begin() + 4, v.positions.end()), (std::vector<float>{0, 0, 0, 1}));
  EXPECT_EQ(v.normals, std::vector<float>(6, 0.0f));
}

}  // namespace

namespace {

// A mesh of the given triangles' corners: positions and texture coordinates, facing +z.
Mesh meshOfTriangles(const std::vector<std::array<float, 5>>& corners) {
  std::vector<Corner> plain;
  for (const auto& c : corners) plain.push_back({c[0], c[1], c[2]});
  Mesh mesh = meshOf(plain);
  mesh.texCoords.clear();
  for (const auto& c : corners) mesh.texCoords.insert(mesh.texCoords.end(), {c[3], c[4]});
  return mesh;
}

}  // namespace

// The bump map's tangent frame: how u and v grow over each triangle, in model units, averaged where
// triangles share a corner. Shared vertices and the corners they stand for must carry the same values.
TEST(IndexedVertices, GradientsFollowTheTextureCoordinates) {
  const struct {
    const char* what;
    std::vector<std::array<float, 5>> corners;  // x, y, z, u, v
    glm::vec3 u, v;                             // expected at every corner
  } cases[] = {
      {"u along x, v along y", {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 0, 1}}, {1, 0, 0}, {0, 1, 0}},
      {"u mirrored", {{0, 0, 0, 1, 0}, {1, 0, 0, 0, 0}, {0, 1, 0, 1, 1}}, {-1, 0, 0}, {0, 1, 0}},
      {"twice the texture over half the size",
       {{0, 0, 0, 0, 0}, {0.5f, 0, 0, 1, 0}, {0, 2, 0, 0, 1}},
       {2, 0, 0},
       {0, 0.5f, 0}},
      {"u along y on a slanted triangle",
       {{0, 0, 0, 0, 0}, {0, 1, 1, 1, 0}, {1, 0, 0, 0, 1}},
       {0, 0.5f, 0.5f},
       {1, 0, 0}},
      {"no area", {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {2, 0, 0, 2, 0}}, {0, 0, 0}, {0, 0, 0}},
      {"a quad's two triangles alike",
       {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 0, 1}, {0, 1, 0, 0, 1}, {1, 0, 0, 1, 0}, {1, 1, 0, 1, 1}},
       {1, 0, 0},
       {0, 1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Mesh mesh = meshOfTriangles(c.corners);
    const IndexedVertices shared = IndexedVertices::shared(mesh);
    const IndexedVertices listed = cornersAsListed(mesh);
    ASSERT_EQ(shared.gradientsU.size(), 3 * static_cast<size_t>(shared.vertexCount()));
    ASSERT_EQ(listed.gradientsV.size(), 3 * c.corners.size());
    for (size_t corner = 0; corner < c.corners.size(); ++corner) {
      const size_t at = shared.indices[corner];
      for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(shared.gradientsU[3 * at + axis], c.u[axis], 1e-5f) << "corner " << corner;
        EXPECT_NEAR(shared.gradientsV[3 * at + axis], c.v[axis], 1e-5f) << "corner " << corner;
        EXPECT_EQ(listed.gradientsU[3 * corner + axis], shared.gradientsU[3 * at + axis]);
        EXPECT_EQ(listed.gradientsV[3 * corner + axis], shared.gradientsV[3 * at + axis]);
      }
    }
  }
}

// Where triangles that share a corner grow u differently, the corner carries their average.
TEST(IndexedVertices, SharedCornerAveragesItsTriangles) {
  const Mesh mesh = meshOfTriangles({{0, 0, 0, 0, 0},
                                     {1, 0, 0, 1, 0},
                                     {0, 1, 0, 0, 1},
                                     {0, 0, 0, 0, 0},
                                     {0, 1, 0, 0, 1},
                                     {-1, 0, 0, 3, 0}});
  const IndexedVertices shared = IndexedVertices::shared(mesh);
  ASSERT_EQ(shared.indices[0], shared.indices[3]);
  const size_t origin = shared.indices[0];
  EXPECT_NEAR(shared.gradientsU[3 * origin], (1.0f + -3.0f) / 2.0f, 1e-5f);
  EXPECT_NEAR(shared.gradientsU[3 * shared.indices[1]], 1.0f, 1e-5f);  // only the first triangle's
}
