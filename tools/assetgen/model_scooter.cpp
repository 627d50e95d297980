#include "model_scooter.h"

#include <glm/gtc/matrix_transform.hpp>

#include "assets/model_shapes.h"

// All three scooter models share the node origin at the wheel axle; forward is -z, up +y. The axle
// rides 0.33 above the driving surface, so wheels of radius 0.34 sink 0.01 into it: the floor test
// sees contact at any spin angle.
namespace {

constexpr double kWheelRadius = 0.34;
constexpr double kWheelOffset = 0.28;  // wheel centre planes at x = +-0.28
constexpr int kTyreSegments = 48;
constexpr int kTreadRings = 8;
constexpr double kDeckTop = 0.025;  // where the rider's boots stand

// Tyre profile (axial, radius): sidewall, shoulder, a flat tread of kTreadRings rings at full radius,
// shoulder, sidewall.
std::vector<glm::dvec2> tyreProfile() {
  std::vector<glm::dvec2> p = {{-0.055, 0.22}, {-0.06, 0.27}, {-0.055, 0.31}, {-0.045, 0.33}};
  for (int i = 0; i < kTreadRings; ++i) p.push_back({-0.035 + 0.07 * i / (kTreadRings - 1), kWheelRadius});
  std::vector<glm::dvec2> shoulder(p.begin(), p.begin() + 4);
  for (auto it = shoulder.rbegin(); it != shoulder.rend(); ++it) p.push_back({-it->x, it->y});
  return p;
}

// One wheel centred on the origin, its outer face towards +x.
ModelMesh wheel() {
  ModelMesh m;
  int tyre = m.material("tyre", {0.09, 0.09, 0.1});
  int rim = m.material("rim", {0.78, 0.8, 0.84});
  int accent = m.material("hub_accent", {1.0, 0.45, 0.08});
  ShapeFrame axis{glm::dvec3(0.0), {1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}};
  // Each tread ring is turned by a fraction of a segment, so the lowest point of the polygonal tyre
  // hardly changes as it spins: the wheels keep touching the floor at every angle.
  const int firstTread = 4;
  auto twist = [&](int ring) {
    if (ring < firstTread || ring >= firstTread + kTreadRings) return 0.0;
    return 2.0 * kPi / kTyreSegments * (ring - firstTread) / kTreadRings;
  };
  std::vector<glm::dvec2> profile = tyreProfile();
  std::vector<glm::dvec2> tread(profile.begin() + firstTread - 1, profile.end() - firstTread + 1);
  addLathe(m, tyre, axis, tread, kTyreSegments, 12.0, [&](int ring) { return twist(ring + firstTread - 1); });
  addLathe(m, tyre, axis, std::vector<glm::dvec2>(profile.begin(), profile.begin() + firstTread),
           kTyreSegments, 12.0);
  addLathe(m, tyre, axis, std::vector<glm::dvec2>(profile.end() - firstTread, profile.end()), kTyreSegments,
           12.0);
  addLathe(m, rim, axis, {{0.055, 0.22}, {0.035, 0.2}, {0.03, 0.1}}, 24, 4.0);
  addLathe(m, accent, axis, {{0.03, 0.1}, {0.045, 0.08}, {0.05, 0.06}}, 24, 4.0);
  addLathe(m, rim, axis, {{0.05, 0.06}, {0.066, 0.0}}, 24, 1.0);
  addLathe(m, rim, axis, {{-0.066, 0.0}, {-0.05, 0.07}, {-0.03, 0.1}, {-0.035, 0.2}, {-0.055, 0.22}}, 24,
           4.0);
  // Five spokes raised from the outer dish.
  for (int i = 0; i < 5; ++i) {
    double a = 2.0 * kPi * i / 5;
    glm::dvec3 dir(0.0, std::cos(a), std::sin(a));
    addTube(m, accent, glm::dvec3(0.04, 0.0, 0.0) + 0.09 * dir, glm::dvec3(0.038, 0.0, 0.0) + 0.19 * dir,
            0.014, 0.01, 6, true);
  }
  return m;
}

ModelMesh wheels() {
  ModelMesh m;
  ModelMesh one = wheel();
  m.append(one, placed({kWheelOffset, 0.0, 0.0}));
  m.append(one, placed({-kWheelOffset, 0.0, 0.0}, {-1.0, 1.0, 1.0}));
  int axle = m.material("rim", {0.78, 0.8, 0.84});
  addTube(m, axle, {-kWheelOffset, 0.0, 0.0}, {kWheelOffset, 0.0, 0.0}, 0.025, 0.025, 10, false);
  return m;
}

// A curved guard over a wheel, from angle a0 to a1 (radians, 0 = forward, pi/2 = up).
void addFender(ModelMesh& m, int material, double x, double r0, double r1, double halfWidth, double a0,
               double a1) {
  const int steps = 14;
  auto point = [&](double side, double r, double a) {
    return glm::dvec3(x + side * halfWidth, r * std::sin(a), -r * std::cos(a));
  };
  for (int i = 0; i < steps; ++i) {
    double aa = a0 + (a1 - a0) * i / steps, ab = a0 + (a1 - a0) * (i + 1) / steps;
    for (int layer = 0; layer < 2; ++layer) {
      double r = layer ? r1 : r0, sign = layer ? 1.0 : -1.0;
      auto v = [&](double side, double a) {
        ModelVertex vx;
        vx.position = point(side, r, a);
        vx.normal = sign * glm::dvec3(0.0, std::sin(a), -std::cos(a));
        vx.uv = glm::dvec2(side * 0.5 + 0.5, a);
        return vx;
      };
      m.addQuad(material, v(-1, aa), v(1, aa), v(1, ab), v(-1, ab));
    }
    for (double side = -1.0; side <= 1.0; side += 2.0) {
      auto v = [&](double r, double a) {
        ModelVertex vx;
        vx.position = point(side, r, a);
        vx.normal = glm::dvec3(side, 0.0, 0.0);
        vx.uv = glm::dvec2(r, a);
        return vx;
      };
      m.addQuad(material, v(r0, aa), v(r1, aa), v(r1, ab), v(r0, ab));
    }
  }
}

ModelMesh body() {
  ModelMesh m;
  int paint = m.material("paint", {0.92, 0.3, 0.08});
  int dark = m.material("rubber", {0.1, 0.1, 0.11});
  int chrome = m.material("chrome", {0.85, 0.87, 0.9});
  int lamp = m.material("lamp", {1.0, 0.97, 0.8});
  int tail = m.material("tail_light", {1.0, 0.08, 0.05});
  // Deck between the wheels with rounded nose and tail.
  addBox(m, paint, placed({0.0, -0.03, 0.0}, {0.4, 0.11, 0.34}));
  for (double z = -0.17; z <= 0.17; z += 0.34)
    addTube(m, paint, {-0.2, -0.03, z}, {0.2, -0.03, z}, 0.055, 0.055, 12, true);
  addBox(m, dark, placed({0.0, kDeckTop - 0.004, 0.0}, {0.34, 0.012, 0.3}));
  // Motor housings reaching out to the hubs, and guards over the wheels.
  for (double side = -1.0; side <= 1.0; side += 2.0) {
    addTube(m, paint, {side * 0.19, 0.0, 0.0}, {side * 0.208, 0.0, 0.0}, 0.12, 0.1, 16, true);
    addFender(m, paint, side * kWheelOffset, 0.375, 0.395, 0.07, 0.35, 2.8);
  }
  // Steering column, handlebar and grips.
  glm::dvec3 columnFoot(0.0, kDeckTop, -0.13), bar(0.0, 0.5, -0.2);
  addTube(m, paint, columnFoot - glm::dvec3(0.0, 0.03, 0.0), columnFoot + glm::dvec3(0.0, 0.07, -0.01), 0.05,
          0.035, 12, true);
  addTube(m, chrome, columnFoot, bar, 0.022, 0.02, 10, false);
  addTube(m, chrome, bar + glm::dvec3(-0.17, 0.0, 0.0), bar + glm::dvec3(0.17, 0.0, 0.0), 0.016, 0.016, 10,
          true);
  for (double side = -1.0; side <= 1.0; side += 2.0)
    addTube(m, dark, bar + glm::dvec3(side * 0.11, 0.0, 0.0), bar + glm::dvec3(side * 0.19, 0.0, 0.0), 0.022,
            0.022, 10, true);
  addEllipsoid(m, paint, placed(bar + glm::dvec3(0.0, -0.01, 0.0), {0.05, 0.035, 0.04}), 12, 6);
  addEllipsoid(m, lamp, placed({0.0, 0.35, -0.2}, {0.03, 0.025, 0.02}), 10, 6);
  addBox(m, tail, placed({0.0, -0.03, 0.228}, {0.22, 0.03, 0.012}));
  return m;
}

// A limb: a tapered tube with a ball at its upper joint.
void addLimb(ModelMesh& m, int material, const glm::dvec3& a, const glm::dvec3& b, double ra, double rb) {
  addTube(m, material, a, b, ra, rb, 10, false);
  addEllipsoid(m, material, placed(a, glm::dvec3(ra)), 10, 6);
}

ModelMesh rider() {
  ModelMesh m;
  int suit = m.material("suit", {0.12, 0.32, 0.8});
  int stripe = m.material("suit_stripe", {0.92, 0.92, 0.95});
  int glove = m.material("gloves_boots", {0.07, 0.07, 0.08});
  int helmet = m.material("helmet", {0.98, 0.78, 0.1});
  int visor = m.material("visor", {0.05, 0.08, 0.12});
  int pack = m.material("backpack", {0.24, 0.26, 0.3});
  for (double side = -1.0; side <= 1.0; side += 2.0) {
    glm::dvec3 hip(side * 0.065, 0.4, 0.05), knee(side * 0.08, 0.235, -0.01), ankle(side * 0.075, 0.07, 0.03);
    glm::dvec3 shoulder(side * 0.125, 0.635, 0.06), elbow(side * 0.165, 0.535, -0.065),
        hand(side * 0.15, 0.5, -0.19);
    addLimb(m, suit, hip, knee, 0.05, 0.04);
    addLimb(m, suit, knee, ankle, 0.04, 0.032);
    addEllipsoid(m, stripe, placed(knee, glm::dvec3(0.043)), 10, 6);
    addTube(m, glove, ankle + glm::dvec3(0.0, 0.02, 0.0), ankle - glm::dvec3(0.0, 0.04, 0.0), 0.036, 0.038,
            10, true);
    addEllipsoid(m, glove, placed({side * 0.075, kDeckTop + 0.025, -0.01}, {0.042, 0.028, 0.085}), 10, 6);
    addLimb(m, suit, shoulder, elbow, 0.038, 0.032);
    addLimb(m, suit, elbow, hand, 0.032, 0.028);
    addEllipsoid(m, glove, placed(hand, glm::dvec3(0.032, 0.03, 0.036)), 10, 6);
    addEllipsoid(m, stripe, placed(shoulder + glm::dvec3(0.0, 0.012, 0.0), glm::dvec3(0.045)), 10, 6);
  }
  // Pelvis, chest with a stripe, neck, helmet with visor.
  addEllipsoid(m, suit, placed({0.0, 0.42, 0.05}, {0.1, 0.075, 0.07}), 12, 8);
  addEllipsoid(m, suit,
               glm::rotate(placed({0.0, 0.54, 0.07}), -0.12, glm::dvec3(1.0, 0.0, 0.0)) *
                   glm::scale(glm::dmat4(1.0), glm::dvec3(0.125, 0.14, 0.075)),
               14, 10);
  addBox(m, stripe, placed({0.0, 0.55, -0.004}, {0.03, 0.2, 0.02}));
  addTube(m, suit, {0.0, 0.64, 0.06}, {0.0, 0.71, 0.05}, 0.032, 0.03, 10, false);
  addEllipsoid(m, helmet, placed({0.0, 0.765, 0.045}, {0.075, 0.078, 0.085}), 16, 10);
  addEllipsoid(m, visor, placed({0.0, 0.76, 0.0}, {0.064, 0.04, 0.06}), 14, 8);
  addBox(m, stripe, placed({0.0, 0.84, 0.045}, {0.02, 0.006, 0.14}));
  // The back-pack carries the six number wheels: its back stays just in front of them.
  addBox(m, pack, placed({0.0, 0.5, 0.165}, {0.17, 0.27, 0.05}));
  addBox(m, glove, placed({0.0, 0.5, 0.189}, {0.15, 0.25, 0.002}));
  return m;
}

}  // namespace

bool writeScooterModels(const std::string& dir) {
  bool ok = wheels().write(dir, "wheels");
  ok = body().write(dir, "kasten") && ok;
  return rider().write(dir, "man") && ok;
}
