// Leaves runs of triangles wholly outside the view out of a node's draw. The course models stretch
// along the whole loop while a camera sees some fifty units of it; the rasteriser would clip those runs
// away entirely, so no pixel changes. Used by the scene pass and the shadow pass alike.
#pragma once

#include <glm/glm.hpp>
#include <unordered_map>

#include "render/mesh_chunks.h"

struct Camera;
struct Mesh;
struct SceneNode;

struct ViewCulling {
  // World to clip space as the vertex stage places a point: the view matrix takes it as a row vector.
  static glm::mat4 clipFromWorldOf(const Camera& viewer);

  // Draws the node's bound vertex array by index, leaving out runs outside `clipFromWorld`.
  void drawTriangles(const SceneNode& node, const glm::mat4& clipFromWorld);

  // The node's runs inside the view of `clipFromWorld`, in mesh order, each marked when the light camera
  // of `lightClipFromWorld` cannot see it; with `shadows` off every run is marked.
  std::vector<LitRange> rangesByLight(const SceneNode& node, const glm::mat4& clipFromWorld,
                                      const glm::mat4& lightClipFromWorld, bool shadows);
  // Draws that range of the node's bound vertex array.
  static void drawRange(const VertexRange& range);

  // The mesh's runs of triangles with their boxes, made on its first draw.
  const MeshChunks& chunksOf(const Mesh& mesh);

  // Runs of triangles left out since start-up: shows that the view test did its work.
  long runsLeftOut = 0;
  // Runs parted off as beyond the light camera's view since start-up.
  long runsBeyondLight = 0;

 private:
  std::unordered_map<const Mesh*, MeshChunks> chunks_;  // made on a mesh's first draw
};
