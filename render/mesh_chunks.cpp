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

std::vector<LitRange> MeshChunks::visibleRuns(const glm::mat4& clipFromModel,
                                              const glm::mat4* lightClipFromModel) const {
  std::vector<LitRange> ranges;
  for (size_t chunk = 0; chunk < lower.size(); ++chunk) {
    if (outsideClipVolume(lower[chunk], upper[chunk], clipFromModel)) continue;
    const int first = static_cast<int>(chunk) * kVerticesPerChunk;
    const int count = std::min(kVerticesPerChunk, vertexCount - first);
    const bool beyond =
        lightClipFromModel && outsideClipVolume(lower[chunk], upper[chunk], *lightClipFromModel);
    LitRange* last = ranges.empty() ? nullptr : &ranges.back();
    if (last && last->beyondLight == beyond && last->range.first + last->range.count == first)
      last->range.count += count;
    else
      ranges.push_back({{first, count}, beyond});
  }
  return ranges;
}

std::vector<VertexRange> MeshChunks::visibleRanges(const glm::mat4& clipFromModel) const {
  std::vector<VertexRange> ranges;
  for (const LitRange& run : visibleRuns(clipFromModel, nullptr)) ranges.push_back(run.range);
  return ranges;
}

std::vector<LitRange> MeshChunks::visibleRangesByLight(const glm::mat4& clipFromModel,
                                                       const glm::mat4& lightClipFromModel) const {
  return visibleRuns(clipFromModel, &lightClipFromModel);
}
