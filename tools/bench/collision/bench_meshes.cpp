/*
 * Builds triangle soups, by formula or from OBJ text, and finds the places on them where a wheel
 * can stand. Every builder goes through addTriangle, which copies whole corners, so neighbouring
 * triangles share no indices and each nine floats stand alone. The winding chosen when a triangle
 * is added decides its normal, and upFacingSpots depends on that to tell floor from ceiling. Input
 * that can't be opened adds no triangles and raises no error, so callers look at the triangle
 * count.
 */
#include "bench_meshes.h"

#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kLowerSurfaceTop = 1.0f;

// The two waves add up to at most 0.11 either way, so generated floors stay well below
// kLowerSurfaceTop.
float terrainHeight(float x, float z) {
  return 0.08f * std::sin(1.3f * x) * std::cos(0.9f * z) + 0.03f * std::sin(3.1f * x + 2.3f * z);
}

// The pointers must not lead into `corners` itself, because the insert may move its storage.
void addTriangle(std::vector<float>& corners, const float* a, const float* b, const float* c) {
  for (const float* p : {a, b, c}) corners.insert(corners.end(), p, p + 3);
}

// The corners of a face line: "f 1/2/3 4//6 7 ..."; negative (relative) indices count from the end.
std::vector<long> faceIndices(const char* line, long vertexCount) {
  std::vector<long> indices;
  const char* p = line + 1;
  while (*p) {
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '\0' || *p == '\n' || *p == '\r') break;
    char* end = nullptr;
    const long index = std::strtol(p, &end, 10);
    if (end == p) break;
    // With 8 vertices read, -1 becomes 8 - 1 + 1 = 8, the latest one. A 0 stays 0 and is dropped
    // by readObj's range check.
    indices.push_back(index < 0 ? vertexCount + index + 1 : index);
    p = end;
    while (*p && *p != ' ' && *p != '\t') ++p;
  }
  return indices;
}

void readObj(const std::string& path, std::vector<float>& corners) {
  FILE* file = std::fopen(path.c_str(), "r");
  if (!file) return;
  std::vector<float> positions;
  char line[1024];
  while (std::fgets(line, sizeof(line), file)) {
    float x = 0, y = 0, z = 0;
    if (line[0] == 'v' && line[1] == ' ' && std::sscanf(line + 2, "%f %f %f", &x, &y, &z) == 3) {
      positions.insert(positions.end(), {x, y, z});
    } else if (line[0] == 'f' && line[1] == ' ') {
      // Only the vertices read so far count, so relative indices are resolved from the face's own
      // place in the file.
      const long count = long(positions.size() / 3);
      const std::vector<long> face = faceIndices(line, count);
      // Fans the polygon out from its first corner: 1 2 3 4 gives 1 2 3 and 1 3 4. Fewer than
      // three indices give nothing.
      for (std::size_t k = 2; k < face.size(); ++k) {
        const long ids[3] = {face[0], face[k - 1], face[k]};
        if (std::any_of(ids, ids + 3, [&](long i) { return i < 1 || i > count; })) continue;
        addTriangle(corners, &positions[3 * (ids[0] - 1)], &positions[3 * (ids[1] - 1)],
                    &positions[3 * (ids[2] - 1)]);
      }
    }
  }
  std::fclose(file);
}

}  // namespace

BenchMesh makeTerrain(int cellsPerSide, float size) {
  BenchMesh mesh{"terrain " + std::to_string(2 * cellsPerSide * cellsPerSide), {}};
  const float cell = size / float(cellsPerSide);
  auto point = [&](int i, int j, float* out) {
    out[0] = -0.5f * size + cell * float(i);
    out[2] = -0.5f * size + cell * float(j);
    out[1] = terrainHeight(out[0], out[2]);
  };
  // Two triangles of nine floats make 18 per cell.
  mesh.corners.reserve(std::size_t(cellsPerSide) * cellsPerSide * 18);
  for (int i = 0; i < cellsPerSide; ++i) {
    for (int j = 0; j < cellsPerSide; ++j) {
      float p00[3], p10[3], p11[3], p01[3];
      point(i, j, p00);
      point(i + 1, j, p10);
      point(i + 1, j + 1, p11);
      point(i, j + 1, p01);
      // Both triangles run p00 towards +z before +x, which makes the y part of their normals
      // positive. Reversed, upFacingSpots would find no spot on the terrain.
      addTriangle(mesh.corners, p00, p01, p11);
      addTriangle(mesh.corners, p00, p11, p10);
    }
  }
  return mesh;
}

BenchMesh makeWheel(float radius, float tyre, int segments, int tubeSegments) {
  BenchMesh mesh{"wheel " + std::to_string(2 * segments * tubeSegments), {}};
  // The tube's centre line lies one tyre radius inside the rim: 0.34 - 0.07 = 0.27, and the tube
  // reaches back out to 0.34.
  const float ring = radius - tyre;
  auto point = [&](int s, int t, float* out) {
    const float around = 2 * kPi * float(s) / float(segments),
                tube = 2 * kPi * float(t) / float(tubeSegments);
    const float r = ring + tyre * std::cos(tube);
    out[0] = tyre * std::sin(tube);
    out[1] = r * std::cos(around);
    out[2] = r * std::sin(around);
  };
  for (int s = 0; s < segments; ++s) {
    for (int t = 0; t < tubeSegments; ++t) {
      float a[3], b[3], c[3], d[3];
      point(s, t, a);
      point(s + 1, t, b);
      point(s + 1, t + 1, c);
      point(s, t + 1, d);
      addTriangle(mesh.corners, a, b, c);
      addTriangle(mesh.corners, a, c, d);
    }
  }
  return mesh;
}

BenchMesh loadObjFloors(const std::string& folder, const std::string& prefix) {
  BenchMesh mesh{"course floors", {}};
  DIR* dir = opendir(folder.c_str());
  if (!dir) return mesh;
  std::vector<std::string> names;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.rfind(prefix, 0) == 0 && name.size() > 4 && name.compare(name.size() - 4, 4, ".obj") == 0) {
      names.push_back(name);
    }
  }
  closedir(dir);
  // readdir promises no order. Sorting fixes the triangle order, and with it the spots a seeded
  // random generator picks.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) readObj(folder + "/" + name, mesh.corners);
  mesh.name = "course floors (" + std::to_string(names.size()) + " files)";
  return mesh;
}

std::vector<float> upFacingSpots(const BenchMesh& mesh) {
  std::vector<float> spots;
  for (std::size_t i = 0; i + 9 <= mesh.corners.size(); i += 9) {
    const float* p = &mesh.corners[i];
    const float u[3] = {p[3] - p[0], p[4] - p[1], p[5] - p[2]},
                v[3] = {p[6] - p[0], p[7] - p[1], p[8] - p[2]};
    const float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // A triangle without area has n[1] = 0 and would pass the slope test, so its length is checked
    // first. The factor 0.8 admits normals up to about 37 degrees from vertical. Height is judged
    // by the first corner alone, in the mesh's own space.
    if (length <= 0 || n[1] < 0.8f * length || p[1] > kLowerSurfaceTop) continue;
    for (int axis = 0; axis < 3; ++axis) spots.push_back((p[axis] + p[3 + axis] + p[6 + axis]) / 3);
  }
  return spots;
}
