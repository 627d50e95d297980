#include "assets/obstacle_models.h"

#include <glm/gtc/matrix_transform.hpp>

#include "assets/course_geometry.h"
#include "assets/model_shapes.h"

// Obstacles stand on the floor (y = 0) or hang from the ceiling, mirrored in height. Each keeps below
// 2.6 units, so a scooter driving on the other surface (its rider reaches 1.15 units from the wheels'
// surface) passes it untouched: flipping past is always an escape.
namespace {

constexpr double kBarrelRadius = 0.42;
constexpr double kBarrelHeight = 1.2;

// An oil drum standing on the origin, with two rolling hoops and a recessed lid.
ModelMesh barrel() {
  ModelMesh m;
  int drum = m.material("drum", glm::dvec3(1.0));
  int hoop = m.material("hoop", {0.75, 0.72, 0.68});
  ShapeFrame up{glm::dvec3(0.0), {0.0, 1.0, 0.0}, {1.0, 0.0, 0.0}, {0.0, 0.0, 1.0}};
  const double r = kBarrelRadius, h = kBarrelHeight;
  const int segments = 10;
  addLathe(m, drum, up, {{0.0, 0.0}, {0.0, r}, {0.39, r}}, segments);
  addLathe(m, hoop, up, {{0.39, r}, {0.42, r + 0.025}, {0.45, r}}, segments);
  addLathe(m, drum, up, {{0.45, r}, {0.75, r}}, segments);
  addLathe(m, hoop, up, {{0.75, r}, {0.78, r + 0.025}, {0.81, r}}, segments);
  addLathe(m, drum, up, {{0.81, r}, {h, r}, {h - 0.03, r - 0.06}, {h - 0.03, 0.0}}, segments);
  return m;
}

struct BarrelSpot {
  double x, z, y;  // where the barrel's base centre sits
  double lying;    // 0 standing; else the barrel lies along the direction of this angle
};

// Clusters by variant; 0 to 2 fit within 1.35 of their origin, 3 is the wall across the whole road.
std::vector<BarrelSpot> clusterSpots(int variant) {
  switch (variant) {
    case 0:
      return {{-0.48, -0.3, 0.0, 0.0}, {0.48, -0.3, 0.0, 0.0}, {0.0, 0.5, 0.0, 0.0}, {0.15, -1.2, 0.42, 0.4}};
    case 1:
      return {{-0.45, -0.45, 0.0, 0.0},
              {0.45, -0.45, 0.0, 0.0},
              {-0.45, 0.45, 0.0, 0.0},
              {0.45, 0.45, 0.0, 0.0},
              {0.0, 0.0, kBarrelHeight, 0.0}};
    case 2:
      return {{-0.5, 0.0, 0.0, 0.0}, {0.5, 0.1, 0.0, 0.0}, {0.2, 0.85, 0.42, 1.57}, {-0.6, -0.85, 0.42, 1.3}};
    default: {
      std::vector<BarrelSpot> wall;
      for (int i = 0; i < 11; ++i) wall.push_back({-4.75 + 0.95 * i, (i % 2) * 0.25, 0.0, 0.0});
      for (int i = 0; i < 5; ++i) wall.push_back({-3.8 + 1.9 * i, 0.1, kBarrelHeight, 0.0});
      return wall;
    }
  }
}

ModelMesh barrelCluster(int variant) {
  ModelMesh m, one = barrel();
  for (const BarrelSpot& spot : clusterSpots(variant)) {
    glm::dmat4 t = glm::translate(glm::dmat4(1.0), glm::dvec3(spot.x, spot.y, spot.z));
    if (spot.lying != 0.0)
      t = glm::rotate(t, spot.lying, glm::dvec3(0.0, 1.0, 0.0)) *
          glm::rotate(glm::dmat4(1.0), kPi / 2.0, {1.0, 0.0, 0.0}) *
          glm::translate(glm::dmat4(1.0), {0.0, -kBarrelHeight / 2.0, 0.0});
    else
      t = glm::rotate(t, spot.x * 3.1 + spot.z, glm::dvec3(0.0, 1.0, 0.0));
    m.append(one, t);
  }
  return m;
}

// A station module lying along the road on four legs, with a spinning habitat ring and solar wings.
ModelMesh station(int variant) {
  ModelMesh m;
  int hull = m.material("hull", {0.86, 0.86, 0.9});
  int ring = m.material("habitat_ring", {0.7, 0.72, 0.78});
  int wing = m.material("solar_wing", {0.3, 0.45, 0.95});
  int beacon = m.material("beacon", {1.0, 0.25, 0.15});
  int leg = m.material("leg", {0.35, 0.36, 0.4});
  const double cy = 1.25;
  ShapeFrame along{{0.0, cy, 0.0}, {0.0, 0.0, 1.0}, {1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}};
  addLathe(m, hull, along,
           {{-2.2, 0.0}, {-2.0, 0.35}, {-1.6, 0.55}, {1.6, 0.55}, {1.9, 0.42}, {2.2, 0.2}, {2.25, 0.0}}, 16,
           2.0);
  // Habitat ring: a torus round the hull, joined by four spokes.
  const double major = 1.1, minor = 0.1, ringZ = variant == 0 ? 0.4 : -0.5;
  std::vector<glm::dvec2> tube;
  for (int i = 0; i <= 8; ++i) {
    double a = 2.0 * kPi * i / 8;
    tube.push_back({ringZ - minor * std::sin(a), major - minor * std::cos(a)});
  }
  ShapeFrame ringFrame = along;
  addLathe(m, ring, ringFrame, tube, 24, 4.0);
  for (int i = 0; i < 4; ++i) {
    double a = kPi / 4.0 + kPi / 2.0 * i;
    glm::dvec3 dir(std::cos(a), std::sin(a), 0.0);
    glm::dvec3 c(0.0, cy, ringZ);
    addTube(m, leg, c + 0.5 * dir, c + (major - minor) * dir, 0.05, 0.05, 6, false);
  }
  // Solar wings on a mast.
  for (double side = -1.0; side <= 1.0; side += 2.0) {
    double z = variant == 0 ? -1.0 : 1.0;
    addTube(m, leg, {side * 0.5, cy, z}, {side * 2.3, cy, z}, 0.04, 0.04, 6, true);
    addBox(m, wing, placed({side * 1.45, cy, z}, {1.6, 0.03, 0.9}));
    addEllipsoid(m, beacon, placed({side * 2.3, cy, z}, glm::dvec3(0.07)), 8, 5);
  }
  // Docking module on top, legs below.
  addTube(m, hull, {0.0, cy + 0.5, 1.0}, {0.0, cy + 0.85, 1.0}, 0.22, 0.18, 12, true);
  addEllipsoid(m, beacon, placed({0.0, cy + 0.88, 1.0}, glm::dvec3(0.08)), 8, 5);
  for (double x = -1.0; x <= 1.0; x += 2.0)
    for (double z = -1.2; z <= 1.2; z += 2.4)
      addTube(m, leg, {x * 0.3, cy - 0.45, z}, {x * 0.55, 0.0, z}, 0.05, 0.07, 6, true);
  return m;
}

// A hunched ghoul reaching towards the oncoming scooter (it faces +z, against the direction of travel).
void addLimb(ModelMesh& m, int material, const glm::dvec3& a, const glm::dvec3& b, double ra, double rb) {
  addTube(m, material, a, b, ra, rb, 7, false);
  addEllipsoid(m, material, placed(a, glm::dvec3(ra * 1.05)), 7, 4);
}

ModelMesh ghoul(int variant) {
  ModelMesh m;
  int skin = m.material("skin", {0.58, 0.66, 0.5});
  int bone = m.material("horn_claw", {0.28, 0.24, 0.2});
  int eye = m.material("eye", {1.0, 0.15, 0.05});
  int mouth = m.material("mouth", {0.45, 0.05, 0.06});
  const double reach = 0.05 * variant;  // each variant reaches a little differently
  for (double side = -1.0; side <= 1.0; side += 2.0) {
    glm::dvec3 hip(side * 0.15, 0.85, 0.0), knee(side * 0.2, 0.47, 0.14), ankle(side * 0.16, 0.1, -0.06);
    addLimb(m, skin, hip, knee, 0.1, 0.07);
    addLimb(m, skin, knee, ankle, 0.07, 0.045);
    addEllipsoid(m, skin, placed(ankle + glm::dvec3(0.0, -0.05, 0.1), {0.07, 0.05, 0.15}), 7, 4);
    glm::dvec3 shoulder(side * 0.3, 1.36, 0.12), elbow(side * (0.45 + reach), 1.0, 0.3),
        wrist(side * (0.4 + reach), 0.7 + reach, 0.55);
    addLimb(m, skin, shoulder, elbow, 0.08, 0.055);
    addLimb(m, skin, elbow, wrist, 0.055, 0.04);
    addEllipsoid(m, skin, placed(wrist, {0.05, 0.04, 0.06}), 6, 4);
    for (int f = -1; f <= 1; ++f)
      addTube(m, bone, wrist + glm::dvec3(f * 0.03, 0.0, 0.03),
              wrist + glm::dvec3(f * 0.07 * side, -0.12, 0.18), 0.018, 0.002, 5, false);
    addTube(m, bone, {side * 0.1, 1.6, 0.24}, {side * 0.24, 1.78, 0.08}, 0.035, 0.003, 8, false);
    addEllipsoid(m, eye, placed({side * 0.05, 1.53, 0.44}, glm::dvec3(0.022)), 6, 4);
  }
  // Torso bent forward, head thrust out, jaw hanging open; spikes along the spine.
  addEllipsoid(m, skin, placed({0.0, 0.9, 0.0}, {0.19, 0.13, 0.14}), 10, 7);
  addEllipsoid(m, skin,
               glm::rotate(placed({0.0, 1.2, 0.08}), 0.5, glm::dvec3(1.0, 0.0, 0.0)) *
                   glm::scale(glm::dmat4(1.0), glm::dvec3(0.26, 0.3, 0.17)),
               12, 8);
  addLimb(m, skin, {0.0, 1.35, 0.2}, {0.0, 1.48, 0.3}, 0.07, 0.06);
  addEllipsoid(m, skin, placed({0.0, 1.52, 0.33}, {0.12, 0.13, 0.15}), 12, 8);
  addEllipsoid(m, mouth, placed({0.0, 1.43, 0.4}, {0.08, 0.04, 0.08}), 8, 5);
  addEllipsoid(m, skin, placed({0.0, 1.38, 0.38}, {0.09, 0.04, 0.1}), 8, 5);
  for (int i = 0; i < 4; ++i) {
    glm::dvec3 base(0.0, 1.0 + 0.12 * i, -0.12 + 0.05 * i);
    addTube(m, bone, base, base + glm::dvec3(0.0, 0.06, -0.12), 0.035, 0.002, 6, false);
  }
  return m;
}

}  // namespace

void addObstacleModels(const CourseLayout& layout, std::vector<CourseFile>& files) {
  ModelMesh barrels, stations, ghouls;
  for (const ObstaclePlacement& o : layout.obstacles) {
    glm::dmat4 where = layout.placement(o.s, o.lateral, o.ceiling, o.spin);
    switch (o.type) {
      case ObstacleType::barrels:
        barrels.append(barrelCluster(o.variant), where);
        break;
      case ObstacleType::station:
        stations.append(station(o.variant), where);
        break;
      case ObstacleType::ghoul:
        ghouls.append(ghoul(o.variant), where);
        break;
    }
  }
  addModelFiles(barrels, "boom", files);
  addModelFiles(stations, "babylon", files);
  addModelFiles(ghouls, "ghoul", files);
}
