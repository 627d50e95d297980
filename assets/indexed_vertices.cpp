#include "assets/indexed_vertices.h"

#include <array>
#include <cstring>
#include <unordered_map>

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

void addVertex(IndexedVertices& out, const Corner& c) {
  append(out.positions, &c[0], 4);
  append(out.normals, &c[4], 3);
  append(out.texCoords, &c[7], 2);
  append(out.colours, &c[9], 3);
}

}  // namespace

IndexedVertices IndexedVertices::shared(const Mesh& mesh) {
  IndexedVertices out;
  std::unordered_map<Corner, uint32_t, CornerHash> seen;
  out.indices.reserve(static_cast<size_t>(mesh.vertexCount));
  for (int corner = 0; corner < mesh.vertexCount; ++corner) {
    const Corner c = cornerOf(mesh, corner);
    auto [at, isNew] = seen.emplace(c, static_cast<uint32_t>(seen.size()));
    if (isNew) addVertex(out, c);
    out.indices.push_back(at->second);
  }
  return out;
}
