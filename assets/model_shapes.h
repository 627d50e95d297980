// Building blocks for the generated models: surfaces of revolution, ellipsoids, tapered tubes and boxes,
// each with normals and texture coordinates, added to a ModelMesh.
#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <vector>

#include "assets/model_mesh.h"

constexpr double kPi = 3.14159265358979323846;

// Orthonormal placement: a point (a, b, c) in the frame lies at origin + a*x + b*y + c*z.
struct ShapeFrame {
  glm::dvec3 origin{0.0};
  glm::dvec3 x{1.0, 0.0, 0.0};
  glm::dvec3 y{0.0, 1.0, 0.0};
  glm::dvec3 z{0.0, 0.0, 1.0};
};

// A frame whose z axis points along direction (any length), the other two axes chosen steadily.
ShapeFrame frameAlong(const glm::dvec3& origin, const glm::dvec3& direction);

// Surface of revolution about the frame's x axis. profile holds (axial, radius) points, running so
// that the outside lies to the left of the walk in (axial, radius) coordinates. Corners sharper than
// about 45 degrees keep separate normals. u runs round the axis uRepeat times, v along the profile 0..1.
// twist(ring) turns ring i of the profile by that many radians about the axis.
void addLathe(ModelMesh& mesh, int material, const ShapeFrame& frame, const std::vector<glm::dvec2>& profile,
              int segments, double uRepeat = 1.0, const std::function<double(int)>& twist = nullptr);

// The unit sphere placed by transform (scaled into an ellipsoid); u round its y axis, v from pole to pole.
void addEllipsoid(ModelMesh& mesh, int material, const glm::dmat4& transform, int slices, int stacks);

// A tube from a (radius ra) to b (radius rb), closed at both ends when caps.
void addTube(ModelMesh& mesh, int material, const glm::dvec3& a, const glm::dvec3& b, double ra, double rb,
             int segments, bool caps);

// The cube -0.5..0.5 placed by transform, each face mapped 0..1.
void addBox(ModelMesh& mesh, int material, const glm::dmat4& transform);

// A flat quad spanning centre +- halfRight*right +- halfUp*up, facing right x up, mapped uv0..uv1.
void addPanel(ModelMesh& mesh, int material, const glm::dvec3& centre, const glm::dvec3& right,
              const glm::dvec3& up, glm::dvec2 uv0 = glm::dvec2(0.0), glm::dvec2 uv1 = glm::dvec2(1.0));

// Placement helpers, angles in radians.
glm::dmat4 placed(const glm::dvec3& at, const glm::dvec3& scale = glm::dvec3(1.0));
glm::dmat4 rotatedX(double angle);
glm::dmat4 rotatedY(double angle);
glm::dmat4 rotatedZ(double angle);
