#include "assets/indexed_vertices.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <glm/glm.hpp>
#include <utility>

#include "assets/mesh.h"

namespace {

// One corner's attributes as bit patterns: position (4), normal (3), texture coordinates (2), colour (3).
using Corner = std::array<uint32_t, 12>;

struct CornerHash {
  size_t operator()(const Corner& corner) const {
    uint64_t hash = 1469598103934665603ull;  // FNV-1a over the words
    for (uint32_t word : corner) hash = (hash ^ word) * 1099511628211ull;
    return static_cast<size_t>(hash);
  }
};

// A short attribute array (a mesh built by hand) reads as zeros past its end, and w as 1.
void readAttribute(const std::vector<float>& values, int corner, int size, uint32_t* out) {
  for (int i = 0; i < size; ++i) {
    const size_t at = static_cast<size_t>(corner) * size + i;
    const float value = at < values.size() ? values[at] : (size == 4 && i == 3 ? 1.0f : 0.0f);
    std::memcpy(&out[i], &value, sizeof value);
  }
}

Corner cornerOf(const Mesh& mesh, int corner) {
  Corner c{};
  readAttribute(mesh.positions, corner, 4, &c[0]);
  readAttribute(mesh.normals, corner, 3, &c[4]);
  readAttribute(mesh.texCoords, corner, 2, &c[7]);
  readAttribute(mesh.colours, corner, 3, &c[9]);
  return c;
}

void append(std::vector<float>& to, const uint32_t* words, int size) {
  for (int i = 0; i < size; ++i) {
    float value = 0;
    std::memcpy(&value, &words[i], sizeof value);
    to.push_back(value);
  }
}

void addVertex(IndexedVertices& out, const Corner& c, const float* gradients) {
  append(out.positions, &c[0], 4);
  append(out.normals, &c[4], 3);
  append(out.texCoords, &c[7], 2);
  append(out.colours, &c[9], 3);
  out.gradientsU.insert(out.gradientsU.end(), gradients, gradients + 3);
  out.gradientsV.insert(out.gradientsV.end(), gradients + 3, gradients + 6);
}

glm::vec3 positionOf(const Corner& c) {
  float p[3];
  std::memcpy(p, &c[0], sizeof p);
  return glm::vec3(p[0], p[1], p[2]);
}

glm::vec2 texCoordsOf(const Corner& c) {
  float t[2];
  std::memcpy(t, &c[7], sizeof t);
  return glm::vec2(t[0], t[1]);
}

// The gradients of u and v over a triangle: g with g . e1 = du1, g . e2 = du2 and g . normal = 0 for the
// edges e1, e2 from its first corner. Zero for a triangle with no area.
void triangleGradients(const Corner* corners, glm::vec3& u, glm::vec3& v) {
  const glm::vec3 e1 = positionOf(corners[1]) - positionOf(corners[0]);
  const glm::vec3 e2 = positionOf(corners[2]) - positionOf(corners[0]);
  const glm::vec2 d1 = texCoordsOf(corners[1]) - texCoordsOf(corners[0]);
  const glm::vec2 d2 = texCoordsOf(corners[2]) - texCoordsOf(corners[0]);
  const glm::vec3 normal = glm::cross(e1, e2);
  const float area2 = glm::dot(normal, normal);
  u = v = glm::vec3(0.0f);
  if (!(area2 > 1e-24f) || !std::isfinite(area2)) return;
  const glm::vec3 across1 = glm::cross(normal, e1) / area2;  // grows by 1 along e2, 0 along e1
  const glm::vec3 across2 = glm::cross(e2, normal) / area2;  // grows by 1 along e1, 0 along e2
  u = d1.x * across2 + d2.x * across1;
  v = d1.y * across2 + d2.y * across1;
  if (!std::isfinite(glm::dot(u, u)) || !std::isfinite(glm::dot(v, v))) u = v = glm::vec3(0.0f);
}

// The mesh's corners with, for each, the number of its group of equal corners, numbered in order of
// first use. The vertex arrays and the gradients share one grouping: hashing every corner is most of the
// work of laying out a model.
struct CornerGroups {
  std::vector<Corner> corners;
  std::vector<uint32_t> groupOf;
  uint32_t count = 0;
};

// Open addressing over a power-of-two table at most half full: one flat array instead of a node per
// group, which on a fresh heap costs a page fault every few dozen corners.
CornerGroups groupCorners(const Mesh& mesh) {
  const size_t cornerCount = mesh.vertexCount > 0 ? static_cast<size_t>(mesh.vertexCount) : 0;
  CornerGroups groups;
  groups.corners.reserve(cornerCount);
  groups.groupOf.reserve(cornerCount);
  size_t slotCount = 16;
  while (slotCount < 2 * cornerCount) slotCount *= 2;
  constexpr uint32_t kEmpty = UINT32_MAX;
  std::vector<uint32_t> slots(slotCount, kEmpty);  // the first corner of a group, or kEmpty
  for (size_t corner = 0; corner < cornerCount; ++corner) {
    const Corner c = cornerOf(mesh, static_cast<int>(corner));
    groups.corners.push_back(c);
    size_t slot = CornerHash()(c) & (slotCount - 1);
    while (slots[slot] != kEmpty && groups.corners[slots[slot]] != c) slot = (slot + 1) & (slotCount - 1);
    if (slots[slot] == kEmpty) {
      slots[slot] = static_cast<uint32_t>(corner);
      groups.groupOf.push_back(groups.count++);
    } else {
      groups.groupOf.push_back(groups.groupOf[slots[slot]]);
    }
  }
  return groups;
}

std::vector<float> gradientsByCorner(const CornerGroups& groups) {
  std::vector<glm::vec3> sumU(groups.count), sumV(groups.count);
  std::vector<int> triangles(groups.count, 0);
  const std::vector<Corner>& corners = groups.corners;
  for (size_t first = 0; first + 3 <= corners.size(); first += 3) {
    glm::vec3 u, v;
    triangleGradients(&corners[first], u, v);
    for (size_t corner = first; corner < first + 3; ++corner) {
      sumU[groups.groupOf[corner]] += u;
      sumV[groups.groupOf[corner]] += v;
      ++triangles[groups.groupOf[corner]];
    }
  }
  std::vector<float> out;
  out.reserve(6 * corners.size());
  for (uint32_t group : groups.groupOf) {
    const float share = triangles[group] ? 1.0f / static_cast<float>(triangles[group]) : 0.0f;
    const glm::vec3 u = sumU[group] * share, v = sumV[group] * share;
    out.insert(out.end(), {u.x, u.y, u.z, v.x, v.y, v.z});
  }
  return out;
}

}  // namespace

std::vector<float> IndexedVertices::cornerGradients(const Mesh& mesh) {
  return gradientsByCorner(groupCorners(mesh));
}

IndexedVertices IndexedVertices::shared(const Mesh& mesh) {
  CornerGroups groups = groupCorners(mesh);
  const std::vector<float> gradients = gradientsByCorner(groups);
  IndexedVertices out;
  out.positions.reserve(4 * static_cast<size_t>(groups.count));
  out.normals.reserve(3 * static_cast<size_t>(groups.count));
  out.texCoords.reserve(2 * static_cast<size_t>(groups.count));
  out.colours.reserve(3 * static_cast<size_t>(groups.count));
  out.gradientsU.reserve(3 * static_cast<size_t>(groups.count));
  out.gradientsV.reserve(3 * static_cast<size_t>(groups.count));
  uint32_t added = 0;
  for (size_t corner = 0; corner < groups.corners.size(); ++corner) {
    if (groups.groupOf[corner] != added) continue;  // its group's vertex is already in
    addVertex(out, groups.corners[corner], &gradients[6 * corner]);
    ++added;
  }
  out.indices = std::move(groups.groupOf);
  return out;
}
