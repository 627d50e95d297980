#include "render/mesh_chunks.h"

#include <algorithm>
#include <cmath>

#include "assets/mesh.h"

namespace {

// A box is outside when all eight corners lie beyond the same side of the clip volume (x, y or z beyond
// -w or w). The boxes are widened a little first, so that rounding here never drops a triangle that the
// rasteriser, rounding its own way, would have let touch a pixel.
bool outsideClipVolume(const glm::vec3& lower, const glm::vec3& upper, const glm::mat4& clipFromModel) {
  const glm::vec3 margin = (upper - lower) * 1e-3f + glm::vec3(1e-3f);
  const glm::vec3 lo = lower - margin, hi = upper + margin;
  int beyond[6] = {0, 0, 0, 0, 0, 0};
  for (int corner = 0; corner < 8; ++corner) {
    const glm::vec4 p(corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z, 1.0f);
    const glm::vec4 clip = clipFromModel * p;
    for (int axis = 0; axis < 3; ++axis) {
      beyond[2 * axis] += clip[axis] < -clip.w;
      beyond[2 * axis + 1] += clip[axis] > clip.w;
    }
  }
  return std::any_of(beyond, beyond + 6, [](int corners) { return corners == 8; });
}

}  // namespace

MeshChunks::MeshChunks(const Mesh& mesh) : vertexCount(mesh.vertexCount) {
  for (int first = 0; first < vertexCount; first += kVerticesPerChunk) {
    const int last = std::min(vertexCount, first + kVerticesPerChunk);
    glm::vec3 lo(INFINITY), hi(-INFINITY);
    for (int v = first; v < last; ++v) {
      const glm::vec3 p(mesh.positions[4 * v], mesh.positions[4 * v + 1], mesh.positions[4 * v + 2]);
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
        // A damaged model: the run is always drawn, as the rasteriser makes of it what it makes.
        lo = glm::vec3(-INFINITY);
        hi = glm::vec3(INFINITY);
        break;
      }
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
    lower.push_back(lo);
    upper.push_back(hi);
  }
}

VertexRange MeshChunks::runOf(size_t chunk) const {
  const int first = static_cast<int>(chunk) * kVerticesPerChunk;
  return {first, std::min(kVerticesPerChunk, vertexCount - first)};
}

std::vector<VertexRange> MeshChunks::visibleRanges(const glm::mat4& clipFromModel) const {
  std::vector<VertexRange> ranges;
  for (size_t chunk = 0; chunk < lower.size(); ++chunk) {
    if (outsideClipVolume(lower[chunk], upper[chunk], clipFromModel)) continue;
    const VertexRange run = runOf(chunk);
    if (!ranges.empty() && ranges.back().first + ranges.back().count == run.first)
      ranges.back().count += run.count;
    else
      ranges.push_back(run);
  }
  return ranges;
}

std::vector<LitRange> MeshChunks::visibleRangesByLight(const glm::mat4& clipFromModel,
                                                       const glm::mat4& lightClipFromModel) const {
  std::vector<LitRange> ranges;
  for (size_t chunk = 0; chunk < lower.size(); ++chunk) {
    if (outsideClipVolume(lower[chunk], upper[chunk], clipFromModel)) continue;
    const VertexRange run = runOf(chunk);
    const bool beyond = outsideClipVolume(lower[chunk], upper[chunk], lightClipFromModel);
    if (!ranges.empty() && ranges.back().beyondLight == beyond &&
        ranges.back().range.first + ranges.back().range.count == run.first)
      ranges.back().range.count += run.count;
    else
      ranges.push_back({run, beyond});
  }
  return ranges;
}
