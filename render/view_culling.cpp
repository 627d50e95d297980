/*
 * Splits a mesh into runs of triangles once, then tests those runs against a view for each draw.
 * One path draws what passes at once; the other only returns ranges marked by light, for the
 * caller to draw. Both count in runs, since a range may span several.
 */
#include "render/view_culling.h"

#include <GL/glew.h>

#include <cstdint>

#include "assets/mesh.h"
#include "scene/camera.h"
#include "scene/scene_node.h"

namespace {

// The vertex arrays draw by index, one index per corner of the mesh in the mesh's order.
void drawCorners(int first, int count) {
  // A draw takes a byte offset into the bound index buffer: index 300 starts at byte 1200.
  const auto byteOffset = static_cast<uintptr_t>(first) * sizeof(GLuint);
  glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, reinterpret_cast<const void*>(byteOffset));
}

}  // namespace

glm::mat4 ViewCulling::clipFromWorldOf(const Camera& viewer) {
  // The camera matrix is the placement transposed, so its inverse must be transposed back to give
  // a view for column vectors.
  return *viewer.projection * glm::transpose(glm::inverse(*viewer.matrix));
}

// The key is the mesh's address, so a mesh must stay alive and unchanged once it has an entry.
const MeshChunks& ViewCulling::chunksOf(const Mesh& mesh) {
  auto found = chunks_.find(&mesh);
  if (found == chunks_.end()) found = chunks_.emplace(&mesh, MeshChunks(mesh)).first;
  return found->second;
}

namespace {

int runsIn(int vertices) {
  // Rounds up so that a short last run counts as one.
  return (vertices + MeshChunks::kVerticesPerChunk - 1) / MeshChunks::kVerticesPerChunk;
}

}  // namespace

void ViewCulling::drawTriangles(const SceneNode& node, const glm::mat4& clipFromWorld) {
  const MeshChunks& chunks = chunksOf(*node.mesh);
  int runsDrawn = 0;
  for (const VertexRange& range : chunks.visibleRanges(clipFromWorld * node.model)) {
    drawRange(range);
    runsDrawn += runsIn(range.count);
  }
  runsLeftOut += runsIn(chunks.vertexCount) - runsDrawn;
}

std::vector<LitRange> ViewCulling::rangesByLight(const SceneNode& node, const glm::mat4& clipFromWorld,
                                                 const glm::mat4& lightClipFromWorld, bool shadows) {
  const MeshChunks& chunks = chunksOf(*node.mesh);
  std::vector<LitRange> ranges;
  if (shadows) {
    ranges = chunks.visibleRangesByLight(clipFromWorld * node.model, lightClipFromWorld * node.model);
  } else {
    for (const VertexRange& range : chunks.visibleRanges(clipFromWorld * node.model))
      ranges.push_back({range, true});
  }
  int runsDrawn = 0;
  for (const LitRange& lit : ranges) {
    runsDrawn += runsIn(lit.range.count);
    // With shadows off this counts each visible run.
    if (lit.beyondLight) runsBeyondLight += runsIn(lit.range.count);
  }
  runsLeftOut += runsIn(chunks.vertexCount) - runsDrawn;
  return ranges;
}

void ViewCulling::drawRange(const VertexRange& range) {
  drawCorners(range.first, range.count);
}
