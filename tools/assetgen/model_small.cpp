#include "model_small.h"

#include <cmath>

#include "assets/model_shapes.h"

namespace {

// Number wheel: a ten-sided drum round the x axis. The face of digit d has its outward normal at
// (0, -sin 36d, cos 36d), so a turn of 36d degrees about (-1, 0, 0) brings it to face +z, towards the
// camera. "numbers.jpg" holds ten horizontal bands, band d over v = d/10 .. (d+1)/10 showing digit d
// upright; the face maps u 0..1 along +x and v from d/10 at its lower edge to (d+1)/10 at its upper edge.
constexpr double kDrumApothem = 0.035;
constexpr double kDrumHalfWidth = 0.03;
constexpr int kDigits = 10;

ModelMesh numberWheel() {
  ModelMesh m;
  int face = m.material("digits", glm::dvec3(1.0));
  int cap = m.material("drum_end", {0.18, 0.18, 0.2});
  const double step = 2.0 * kPi / kDigits;
  const double radius = kDrumApothem / std::cos(step / 2.0);
  auto rim = [&](double angle, double x) {
    return glm::dvec3(x, -radius * std::sin(angle), radius * std::cos(angle));
  };
  for (int d = 0; d < kDigits; ++d) {
    double centre = step * d, top = centre - step / 2.0, bottom = centre + step / 2.0;
    glm::dvec3 normal(0.0, -std::sin(centre), std::cos(centre));
    auto corner = [&](double angle, double x, double u, double v) {
      ModelVertex vertex;
      vertex.position = rim(angle, x);
      vertex.normal = normal;
      vertex.uv = glm::dvec2(u, v);
      return vertex;
    };
    double v0 = static_cast<double>(d) / kDigits, v1 = static_cast<double>(d + 1) / kDigits;
    m.addQuad(face, corner(bottom, -kDrumHalfWidth, 0.0, v0), corner(bottom, kDrumHalfWidth, 1.0, v0),
              corner(top, kDrumHalfWidth, 1.0, v1), corner(top, -kDrumHalfWidth, 0.0, v1));
    // End caps sample the blank margin at the left of the digit bands.
    for (double side = -1.0; side <= 1.0; side += 2.0) {
      auto capVertex = [&](const glm::dvec3& p) {
        ModelVertex vertex;
        vertex.position = p;
        vertex.normal = glm::dvec3(side, 0.0, 0.0);
        vertex.uv = glm::dvec2(0.02, v0 + 0.05);
        return vertex;
      };
      double x = side * kDrumHalfWidth;
      m.addTriangle(cap, capVertex({x, 0.0, 0.0}), capVertex(rim(top, x)), capVertex(rim(bottom, x)));
    }
  }
  return m;
}

// Sky box: "duo-space.jpg" is a 3 x 2 grid of square cells. Top row (v 0.5..1), left to right: +x, -x,
// +y; bottom row (v 0..0.5): -y, +z, -z. Seen from inside each face shows its cell upright: the side
// faces with picture-up = +y; +y with picture-up = +z and -y with picture-up = -z (the way they meet the
// -z face when looking ahead and tilting the head back or down).
constexpr double kSkyHalfSize = 48.0;  // corners at 83 units: inside the far plane of 100 from the camera
constexpr double kSkyInset = 0.002;    // keeps filtering from reaching into the next cell

struct SkyFace {
  glm::dvec3 direction, right, up;
  int column, row;  // cell; row 1 is the top row
};

const SkyFace kSkyFaces[] = {
    {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}, 0, 1},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}, 1, 1},
    {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}, 2, 1},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}, 0, 0},
    {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}, 1, 0}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}, 2, 0},
};

ModelMesh skybox() {
  ModelMesh m;
  int sky = m.material("sky", glm::dvec3(1.0));
  for (const SkyFace& f : kSkyFaces) {
    glm::dvec2 uv0(f.column / 3.0 + kSkyInset, f.row / 2.0 + kSkyInset);
    glm::dvec2 uv1((f.column + 1) / 3.0 - kSkyInset, (f.row + 1) / 2.0 - kSkyInset);
    // Facing inwards: right x up points back at the centre.
    ModelVertex corners[4];
    const double a[4] = {-1, 1, 1, -1}, b[4] = {-1, -1, 1, 1};
    for (int i = 0; i < 4; ++i) {
      corners[i].position = kSkyHalfSize * (f.direction + a[i] * f.right + b[i] * f.up);
      corners[i].normal = -f.direction;
      corners[i].uv =
          glm::dvec2(uv0.x + (uv1.x - uv0.x) * (a[i] + 1) / 2, uv0.y + (uv1.y - uv0.y) * (b[i] + 1) / 2);
    }
    m.addQuad(sky, corners[0], corners[1], corners[2], corners[3]);
  }
  return m;
}

// A flat sign in the xy plane facing +z, width x height, u 0..1 left to right and v 0..1 bottom to top.
ModelMesh sign(double width, double height, const char* material) {
  ModelMesh m;
  addPanel(m, m.material(material, glm::dvec3(1.0)), glm::dvec3(0.0), {width / 2.0, 0.0, 0.0},
           {0.0, height / 2.0, 0.0});
  return m;
}

}  // namespace

bool writeSmallModels(const std::string& dir) {
  bool ok = numberWheel().write(dir, "numberWheel");
  ok = skybox().write(dir, "skybox") && ok;
  ok = sign(6.0, 3.0, "sign").write(dir, "lap2") && ok;
  ok = sign(6.0, 3.0, "sign").write(dir, "record") && ok;
  // The explosion sprite: the unit square; the game scales it to a tenth and lets it grow about 66-fold.
  return sign(1.0, 1.0, "fireball").write(dir, "square") && ok;
}
