// The meshes the collision benchmark times: generated bumpy floors, a wheel, and the shipped course floors
// when they exist. Every mesh is a triangle soup, nine floats per triangle, as addTriangle takes them.
#pragma once

#include <string>
#include <vector>

struct BenchMesh {
  std::string name;
  std::vector<float> corners;

  std::size_t triangleCount() const { return corners.size() / 9; }
};

// A square grid of cellsPerSide^2 cells, two triangles each, side length `size`, gently bumpy around y = 0.
BenchMesh makeTerrain(int cellsPerSide, float size);

// A wheel of outer radius `radius` rolling on the x axis (a torus in the y-z plane centred on the origin).
BenchMesh makeWheel(float radius, float tyre, int segments, int tubeSegments);

// Faces of every OBJ file in `folder` whose name starts with `prefix`, merged; empty when none is found.
BenchMesh loadObjFloors(const std::string& folder, const std::string& prefix);

// Centroids (x, y, z) of the triangles that face up below y = 1, where a wheel can stand on the lower
// driving surface (the course's ceiling, 4.4 higher, is driven upside down and is left out).
std::vector<float> upFacingSpots(const BenchMesh& mesh);
