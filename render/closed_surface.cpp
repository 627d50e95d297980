#include "render/closed_surface.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "assets/mesh.h"

namespace {

glm::vec3 cornerOf(const Mesh& mesh, int corner) {
  const float* p = &mesh.positions[4 * static_cast<size_t>(corner)];
  return {p[0], p[1], p[2]};
}

// Corners that a model lists more than once carry bit-identical positions: one number per place.
class PlaceNumbers {
 public:
  uint32_t of(const glm::vec3& p) {
    std::array<uint32_t, 3> bits;
    std::memcpy(bits.data(), &p, sizeof bits);
    const uint64_t key = (static_cast<uint64_t>(bits[0]) * 0x9E3779B97F4A7C15ull) ^
                         (static_cast<uint64_t>(bits[1]) * 0xC2B2AE3D27D4EB4Full) ^ bits[2];
    auto& bucket = places_[key];
    for (const auto& [place, number] : bucket)
      if (place == bits) return number;
    bucket.push_back({bits, next_});
    return next_++;
  }

 private:
  std::unordered_map<uint64_t, std::vector<std::pair<std::array<uint32_t, 3>, uint32_t>>> places_;
  uint32_t next_ = 0;
};

uint64_t edgeKey(uint32_t from, uint32_t to) {
  return static_cast<uint64_t>(from) << 32 | to;
}

// A triangle's corners turned to start at the lowest number: the same triangle listed from another corner
// gives the same key, the triangle facing the other way a different one.
std::array<uint32_t, 3> triangleKey(uint32_t a, uint32_t b, uint32_t c) {
  if (b < a && b < c) return {b, c, a};
  if (c < a && c < b) return {c, a, b};
  return {a, b, c};
}

struct TriangleHash {
  size_t operator()(const std::array<uint32_t, 3>& t) const {
    return std::hash<uint64_t>()(edgeKey(t[0], t[1]) * 31 + t[2]);
  }
};

}  // namespace

ClosedSurface::ClosedSurface(const Mesh& mesh) {
  const int triangles = mesh.vertexCount / 3;
  if (triangles == 0 || mesh.positions.size() < 4 * static_cast<size_t>(mesh.vertexCount)) return;
  PlaceNumbers places;
  std::unordered_map<uint64_t, int> edges;  // directed edge -> how often the triangles run along it
  std::unordered_set<std::array<uint32_t, 3>, TriangleHash> faces;
  long doubled = 0;  // triangles listed once more facing the other way
  double volume = 0.0;
  lower = glm::vec3(INFINITY);
  upper = glm::vec3(-INFINITY);
  for (int t = 0; t < triangles; ++t) {
    const glm::vec3 a = cornerOf(mesh, 3 * t), b = cornerOf(mesh, 3 * t + 1), c = cornerOf(mesh, 3 * t + 2);
    if (!std::isfinite(a.x + a.y + a.z + b.x + b.y + b.z + c.x + c.y + c.z)) return;  // a damaged model
    const uint32_t ids[3] = {places.of(a), places.of(b), places.of(c)};
    for (int k = 0; k < 3; ++k) ++edges[edgeKey(ids[k], ids[(k + 1) % 3])];
    doubled += faces.count(triangleKey(ids[0], ids[2], ids[1]));
    faces.insert(triangleKey(ids[0], ids[1], ids[2]));
    volume += glm::dot(a, glm::cross(b, c)) / 6.0;
    lower = glm::min(lower, glm::min(a, glm::min(b, c)));
    upper = glm::max(upper, glm::max(a, glm::max(b, c)));
  }
  long open = 0;
  for (const auto& [key, count] : edges) {
    auto reverse = edges.find(edgeKey(static_cast<uint32_t>(key), static_cast<uint32_t>(key >> 32)));
    if (reverse == edges.end() || reverse->second != count) open += count;
  }
  openEdgeShare = static_cast<float>(open) / static_cast<float>(3 * triangles);
  // A sheet listed once from each side has no open edge but encloses nothing: its backs are fronts too.
  doubledShare = 2.0f * static_cast<float>(doubled) / static_cast<float>(triangles);
  closed = volume > 0.0 && openEdgeShare <= kMaxOpenEdgeShare && doubledShare <= kMaxDoubledShare;
}
