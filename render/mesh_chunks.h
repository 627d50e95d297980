// A mesh's triangles in runs of a fixed length, each with the box that holds it. The course floors and
// obstacle models stretch along the whole course while the camera sees some fifty units of it: runs
// that lie wholly outside the view are left out of the draw, which changes no pixel, since the
// rasteriser would clip them away entirely.
#pragma once

#include <glm/glm.hpp>
#include <vector>

struct Mesh;

struct VertexRange {
  int first = 0;
  int count = 0;
};

// A range of runs in view, and whether the light camera's view is wholly beyond them.
struct LitRange {
  VertexRange range;
  bool beyondLight = false;
};

struct MeshChunks {
  static constexpr int kVerticesPerChunk = 3 * 128;

  explicit MeshChunks(const Mesh& mesh);

  // The vertex ranges of the runs not wholly outside the clip volume of `clipFromModel`, in mesh order,
  // neighbouring runs joined into one range.
  std::vector<VertexRange> visibleRanges(const glm::mat4& clipFromModel) const;

  // The same runs, still in mesh order, each marked when it lies wholly outside the clip volume of
  // `lightClipFromModel` (the light camera's), where no shadow can reach; neighbours alike joined. The
  // order is the mesh's so that what the mesh draws first still hides what it draws later.
  std::vector<LitRange> visibleRangesByLight(const glm::mat4& clipFromModel,
                                             const glm::mat4& lightClipFromModel) const;

  int vertexCount = 0;
  std::vector<glm::vec3> lower;  // per run: the corners of its box in model space
  std::vector<glm::vec3> upper;

 private:
  // The runs in view, neighbours with the same mark joined; without a light camera none is marked.
  std::vector<LitRange> visibleRuns(const glm::mat4& clipFromModel,
                                    const glm::mat4* lightClipFromModel) const;
};
