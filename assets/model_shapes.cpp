/*
 * Turns shape parameters into quads added to a caller's mesh. Tubes become a short profile swept
 * by the lathe, and boxes become six panels in a scratch mesh that is transformed afterwards. The
 * lathe and the ellipsoid evaluate a point function at the four corners of each grid cell, so
 * every quad gets vertices of its own and neighbours may differ in normal or texture coordinate.
 * Nothing is kept between calls.
 */
#include "assets/model_shapes.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace {

constexpr double kSmoothCosine = 0.7;  // corners flatter than about 45 degrees are shaded smooth

// Turns the edge a quarter turn to the left: the side of a cylinder, walked from (0, r) to (1, r),
// has d = (1, 0) and gives (0, 1), away from the axis. The points must differ, or normalize
// divides by zero.
glm::dvec2 edgeNormal(const glm::dvec2& from, const glm::dvec2& to) {
  glm::dvec2 d = to - from;
  return glm::normalize(glm::dvec2(-d.y, d.x));
}

}  // namespace

ShapeFrame frameAlong(const glm::dvec3& origin, const glm::dvec3& direction) {
  ShapeFrame f;
  f.origin = origin;
  f.z = glm::normalize(direction);
  // The helper must not be nearly parallel to z, or the cross product shrinks towards zero, so
  // steep directions use the x axis instead. Direction (0, 0, 1) gives back the world axes.
  glm::dvec3 helper = std::abs(f.z.y) < 0.9 ? glm::dvec3(0.0, 1.0, 0.0) : glm::dvec3(1.0, 0.0, 0.0);
  f.x = glm::normalize(glm::cross(helper, f.z));
  f.y = glm::cross(f.z, f.x);
  return f;
}

void addLathe(ModelMesh& mesh, int material, const ShapeFrame& frame, const std::vector<glm::dvec2>& profile,
              int segments, double uRepeat, const std::function<double(int)>& twist) {
  // Distance walked so far, so that v follows length and not point count: points (0,0), (0,1),
  // (3,1) give 0, 1, 4 and v = 0, 0.25, 1. The profile must hold at least one point.
  std::vector<double> along(profile.size(), 0.0);
  for (size_t i = 1; i < profile.size(); ++i)
    along[i] = along[i - 1] + glm::length(profile[i] - profile[i - 1]);
  double total = along.back() > 0.0 ? along.back() : 1.0;

  auto ringPoint = [&](size_t ring, int s, const glm::dvec2& normal2d) {
    // Angle 0 lies on the frame's y axis. Step s = segments returns to the start with u = uRepeat
    // instead of 0, so the texture does not run backwards across the seam.
    double angle = 2.0 * kPi * s / segments + (twist ? twist(static_cast<int>(ring)) : 0.0);
    glm::dvec3 radial = std::cos(angle) * frame.y + std::sin(angle) * frame.z;
    ModelVertex v;
    v.position = frame.origin + profile[ring].x * frame.x + profile[ring].y * radial;
    v.normal = glm::normalize(normal2d.x * frame.x + normal2d.y * radial);
    v.uv = glm::dvec2(uRepeat * s / segments, along[ring] / total);
    return v;
  };
  // Normal at a ring as seen from one edge: the mean of both edges when the corner is smooth.
  auto ringNormal = [&](size_t ring, size_t edge) {
    glm::dvec2 own = edgeNormal(profile[edge], profile[edge + 1]);
    // When ring equals edge, the ring is the edge's start and the neighbour is the edge before;
    // otherwise it is the edge after. The outermost rings have no neighbour, so a closed profile
    // is not smoothed where its ends meet.
    if (ring == edge ? edge == 0 : edge + 2 >= profile.size()) return own;
    size_t neighbour = ring == edge ? edge - 1 : edge + 1;
    if (glm::length(profile[neighbour + 1] - profile[neighbour]) < 1e-9) return own;
    glm::dvec2 next = edgeNormal(profile[neighbour], profile[neighbour + 1]);
    // A 45 degree turn has cosine 0.707 and is averaged; a right angle has 0 and stays hard.
    if (glm::dot(own, next) < kSmoothCosine) return own;
    return glm::normalize(own + next);
  };
  for (size_t e = 0; e + 1 < profile.size(); ++e) {
    // A repeated point makes no quads, and since ringNormal does not look past it, it forces a
    // hard corner there.
    if (glm::length(profile[e + 1] - profile[e]) < 1e-9) continue;
    glm::dvec2 n0 = ringNormal(e, e), n1 = ringNormal(e + 1, e);
    for (int s = 0; s < segments; ++s) {
      ModelVertex a = ringPoint(e, s, n0), b = ringPoint(e, s + 1, n0);
      ModelVertex c = ringPoint(e + 1, s + 1, n1), d = ringPoint(e + 1, s, n1);
      // In a right-handed frame this order runs counter-clockwise seen from outside.
      mesh.addQuad(material, a, b, c, d);
    }
  }
}

void addEllipsoid(ModelMesh& mesh, int material, const glm::dmat4& transform, int slices, int stacks) {
  // The inverse transpose keeps normals perpendicular under uneven scaling: with scale (2, 1, 1),
  // direction (1, 1, 0) becomes (0.5, 1, 0). The transform must be invertible, so no scale may be
  // zero.
  glm::dmat3 normalMatrix = glm::transpose(glm::inverse(glm::dmat3(transform)));
  auto point = [&](int i, int j) {
    double theta = 2.0 * kPi * i / slices, phi = kPi * j / stacks - kPi / 2.0;
    glm::dvec3 unit(std::cos(phi) * std::sin(theta), std::sin(phi), std::cos(phi) * std::cos(theta));
    ModelVertex v;
    v.position = glm::dvec3(transform * glm::dvec4(unit, 1.0));
    v.normal = glm::normalize(normalMatrix * unit);
    v.uv = glm::dvec2(static_cast<double>(i) / slices, static_cast<double>(j) / stacks);
    return v;
  };
  for (int j = 0; j < stacks; ++j)
    for (int i = 0; i < slices; ++i)
      mesh.addQuad(material, point(i, j), point(i + 1, j), point(i + 1, j + 1), point(i, j + 1));
}

void addTube(ModelMesh& mesh, int material, const glm::dvec3& a, const glm::dvec3& b, double ra, double rb,
             int segments, bool caps) {
  double length = glm::length(b - a);
  ShapeFrame f = frameAlong(a, b - a);
  // frameAlong puts the direction on z while the lathe turns about x, so the axes are passed on in
  // cyclic order, which keeps the frame right-handed. The points a and b must differ.
  ShapeFrame lathe{a, f.z, f.x, f.y};
  std::vector<glm::dvec2> profile;
  if (caps) profile.push_back({0.0, 0.0});
  profile.push_back({0.0, ra});
  profile.push_back({length, rb});
  if (caps) profile.push_back({length, 0.0});
  addLathe(mesh, material, lathe, profile, segments);
}

void addBox(ModelMesh& mesh, int material, const glm::dmat4& transform) {
  ModelMesh unit;
  int m = unit.material("box", glm::dvec3(1.0));
  for (int axis = 0; axis < 3; ++axis)
    for (int side = -1; side <= 1; side += 2) {
      glm::dvec3 n(0.0), r(0.0), u(0.0);
      n[axis] = side;
      // Flipping right with the side makes right x up point outwards on all six faces; without it
      // the three negative faces would face inwards.
      r[(axis + 1) % 3] = 0.5 * side;
      u[(axis + 2) % 3] = 0.5;
      addPanel(unit, m, n * 0.5, r, u);
    }
  ModelMesh placedBox;
  placedBox.append(unit, transform);
  for (ModelTriangle t : placedBox.triangles) {
    // The scratch mesh numbers materials in its own list, so the caller's index has to replace
    // that number.
    t.material = material;
    mesh.triangles.push_back(t);
  }
}

void addPanel(ModelMesh& mesh, int material, const glm::dvec3& centre, const glm::dvec3& right,
              const glm::dvec3& up, glm::dvec2 uv0, glm::dvec2 uv1) {
  glm::dvec3 n = glm::normalize(glm::cross(right, up));
  auto corner = [&](double a, double b) {
    ModelVertex v;
    v.position = centre + a * right + b * up;
    v.normal = n;
    v.uv = glm::dvec2(uv0.x + (uv1.x - uv0.x) * (a + 1.0) / 2.0, uv0.y + (uv1.y - uv0.y) * (b + 1.0) / 2.0);
    return v;
  };
  mesh.addQuad(material, corner(-1, -1), corner(1, -1), corner(1, 1), corner(-1, 1));
}

glm::dmat4 placed(const glm::dvec3& at, const glm::dvec3& scale) {
  // The scale acts first and leaves the offset alone: at (2, 0, 0) with scale 3, the point (1, 0,
  // 0) lands on (5, 0, 0).
  return glm::scale(glm::translate(glm::dmat4(1.0), at), scale);
}

glm::dmat4 rotatedX(double angle) {
  return glm::rotate(glm::dmat4(1.0), angle, glm::dvec3(1.0, 0.0, 0.0));
}
glm::dmat4 rotatedY(double angle) {
  return glm::rotate(glm::dmat4(1.0), angle, glm::dvec3(0.0, 1.0, 0.0));
}
glm::dmat4 rotatedZ(double angle) {
  return glm::rotate(glm::dmat4(1.0), angle, glm::dvec3(0.0, 0.0, 1.0));
}
