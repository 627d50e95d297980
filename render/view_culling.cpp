#include "render/view_culling.h"

#include <GL/glew.h>

#include <cstdint>

#include "assets/mesh.h"
#include "scene/camera.h"
#include "scene/scene_node.h"

namespace {

// The vertex arrays draw by index, one index per corner of the mesh in the mesh's order.
void drawCorners(int first, int count) {
  const auto byteOffset = static_cast<uintptr_t>(first) * sizeof(GLuint);
  glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, reinterpret_cast<const void*>(byteOffset));
}

}  // namespace

glm::mat4 ViewCulling::clipFromWorldOf(const Camera& viewer) {
  return *viewer.projection * glm::transpose(glm::inverse(*viewer.matrix));
}

const MeshChunks& ViewCulling::chunksOf(const Mesh& mesh) {
  auto found = chunks_.find(&mesh);
  if (found == chunks_.end()) found = chunks_.emplace(&mesh, MeshChunks(mesh)).first;
  return found->second;
}

namespace {

int runsIn(int vertices) {
  return (vertices + MeshChunks::kVerticesPerChunk - 1) / MeshChunks::kVerticesPerChunk;
}

int runsIn(const std::vector<VertexRange>& ranges) {
  int runs = 0;
  for (const VertexRange& range : ranges) runs += runsIn(range.count);
  return runs;
}

}  // namespace

void ViewCulling::drawTriangles(const SceneNode& node, const glm::mat4& clipFromWorld) {
  const MeshChunks& chunks = chunksOf(*node.mesh);
  const std::vector<VertexRange> ranges = chunks.visibleRanges(clipFromWorld * node.model);
  drawRanges(ranges);
  runsLeftOut += runsIn(chunks.vertexCount) - runsIn(ranges);
}

MeshChunks::LightParts ViewCulling::partByLight(const SceneNode& node, const glm::mat4& clipFromWorld,
                                                const glm::mat4& lightClipFromWorld, bool shadows) {
  const MeshChunks& chunks = chunksOf(*node.mesh);
  MeshChunks::LightParts parts;
  if (shadows)
    parts = chunks.visibleRangesByLight(clipFromWorld * node.model, lightClipFromWorld * node.model);
  else
    parts.beyond = chunks.visibleRanges(clipFromWorld * node.model);
  const int beyond = runsIn(parts.beyond);
  runsLeftOut += runsIn(chunks.vertexCount) - runsIn(parts.reached) - beyond;
  runsBeyondLight += beyond;
  return parts;
}

void ViewCulling::drawRanges(const std::vector<VertexRange>& ranges) {
  for (const VertexRange& range : ranges) drawCorners(range.first, range.count);
}
