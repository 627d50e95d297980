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

struct MeshChunks {
  static constexpr int kVerticesPerChunk = 3 * 128;

  explicit MeshChunks(const Mesh& mesh);

  // The vertex ranges of the runs not wholly outside the clip volume of `clipFromModel`, in mesh order,
  // neighbouring runs joined into one range.
  std::vector<VertexRange> visibleRanges(const glm::mat4& clipFromModel) const;

  // The same runs parted in two: those wholly outside the clip volume of `lightClipFromModel` (the light
  // camera's), which no shadow can reach, and the others.
  struct LightParts {
    std::vector<VertexRange> reached;
    std::vector<VertexRange> beyond;
  };
  LightParts visibleRangesByLight(const glm::mat4& clipFromModel, const glm::mat4& lightClipFromModel) const;

  int vertexCount = 0;
  std::vector<glm::vec3> lower;  // per run: the corners of its box in model space
  std::vector<glm::vec3> upper;

 private:
  // Adds the chunk's vertices to `ranges`, joined to the last range where they follow on.
  void addRun(std::vector<VertexRange>& ranges, size_t chunk) const;
};
