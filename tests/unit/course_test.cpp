// Guards against a course that cannot be raced: a reference line that leaves the road, a gap nobody can
// cross, a bend tighter than the scooter can turn, a finish gate that is missed, counted twice or touched
// at the start, and obstacles that leave no way through. It walks the shipped course_path.txt over the
// shipped models, placed as the game places them (floor and obstacles lowered by 2.2, the gate by 2.25).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <map>

#include "platform/coldet/coldet.h"
#include "support/keep.h"
#include "support/model_file.h"

namespace {

constexpr double kWheelOffset = 0.28;  // wheel contact points either side of the line
constexpr double kSurface = 2.2;       // |y| of both driving surfaces in the world
constexpr double kFlipLength = 40.0;   // a flip at full speed lands about 36 units on
constexpr double kProbeStep = 0.5;

using Triangle = std::array<glm::dvec3, 3>;

// Triangles bucketed by the 4 x 4 cells of the ground plane they cover.
struct TriangleGrid {
  static constexpr double kCell = 4.0;
  std::vector<Triangle> triangles;
  std::map<std::pair<int, int>, std::vector<int>> cells;

  static int cell(double v) { return static_cast<int>(std::floor(v / kCell)); }

  void add(const std::vector<ModelFace>& faces, const glm::dvec3& offset, const glm::dvec3& scale) {
    for (const ModelFace& f : faces) {
      Triangle t;
      for (int i = 0; i < 3; ++i) t[i] = f.corners[i].position * scale + offset;
      int index = static_cast<int>(triangles.size());
      triangles.push_back(t);
      double x0 = std::min({t[0].x, t[1].x, t[2].x}), x1 = std::max({t[0].x, t[1].x, t[2].x});
      double z0 = std::min({t[0].z, t[1].z, t[2].z}), z1 = std::max({t[0].z, t[1].z, t[2].z});
      for (int cx = cell(x0); cx <= cell(x1); ++cx)
        for (int cz = cell(z0); cz <= cell(z1); ++cz) cells[{cx, cz}].push_back(index);
    }
  }

  // True when a triangle crosses the vertical segment at (x, z) between heights y0 and y1.
  bool crossesVertical(double x, double z, double y0, double y1) const {
    auto found = cells.find({cell(x), cell(z)});
    if (found == cells.end()) return false;
    for (int index : found->second) {
      const Triangle& t = triangles[index];
      double ax = t[1].x - t[0].x, az = t[1].z - t[0].z, bx = t[2].x - t[0].x, bz = t[2].z - t[0].z;
      double det = ax * bz - az * bx;
      if (std::abs(det) < 1e-12) continue;
      double px = x - t[0].x, pz = z - t[0].z;
      double u = (px * bz - pz * bx) / det, v = (ax * pz - az * px) / det;
      if (u < -1e-9 || v < -1e-9 || u + v > 1.0 + 1e-9) continue;
      double y = t[0].y + u * (t[1].y - t[0].y) + v * (t[2].y - t[0].y);
      if (y >= std::min(y0, y1) && y <= std::max(y0, y1)) return true;
    }
    return false;
  }
};

const char* const kFloorFiles[] = {"boden_gerade.obj", "boden_kurve_klein.obj", "boden_kurve_gross.obj",
                                   "boden_uebergang.obj"};

const TriangleGrid& floorGrid() {
  static TriangleGrid grid = [] {
    TriangleGrid g;
    for (const char* file : kFloorFiles) g.add(readModel(file), {0.0, -kSurface, 0.0}, glm::dvec3(1.0));
    return g;
  }();
  return grid;
}

struct Probe {
  glm::dvec3 at;    // on the surface
  glm::dvec3 side;  // unit, horizontal, across the line
  bool ceiling;
};

// The path sampled every kProbeStep units, from the start round to the start.
std::vector<Probe> walkPath(const std::vector<glm::dvec3>& path, double step = kProbeStep) {
  std::vector<Probe> probes;
  for (size_t i = 0; i + 1 < path.size(); ++i) {
    glm::dvec3 a = path[i], b = path[i + 1];
    glm::dvec3 flat(b.x - a.x, 0.0, b.z - a.z);
    double length = glm::length(flat);
    glm::dvec3 side = glm::normalize(glm::dvec3(-flat.z, 0.0, flat.x));
    for (double d = 0.0; d < length; d += step)
      probes.push_back({glm::dvec3(a.x, a.y, a.z) + flat * (d / length), side, a.y > 0.0});
  }
  return probes;
}

bool surfaceUnderWheels(const Probe& p, bool ceiling) {
  double y = ceiling ? kSurface : -kSurface;
  for (double s = -1.0; s <= 1.0; s += 2.0) {
    glm::dvec3 w = p.at + s * kWheelOffset * p.side;
    if (!floorGrid().crossesVertical(w.x, w.z, y - 0.02, y + 0.02)) return false;
  }
  return true;
}

TEST(Course, PathIsAClosedLapFromTheStart) {
  std::vector<glm::dvec3> path = readCoursePath();
  ASSERT_GT(path.size(), 100u);
  EXPECT_NEAR(path.front().x, 0.0, 1e-3);
  EXPECT_NEAR(path.front().y, -kSurface, 1e-3);
  EXPECT_NEAR(path.front().z, -2.5, 1e-3);
  EXPECT_LT(glm::length(path.back() - path.front()), 1e-3);
  double length = 0.0;
  for (size_t i = 0; i + 1 < path.size(); ++i) {
    glm::dvec3 d = path[i + 1] - path[i];
    length += std::hypot(d.x, d.z);
    EXPECT_NEAR(std::abs(path[i].y), kSurface, 1e-3) << "point " << i;
  }
  EXPECT_GE(length, 800.0);
  // The scooter starts facing -z: the line must leave the start that way.
  EXPECT_LT(path[1].z, path[0].z);
  EXPECT_NEAR(path[1].x, path[0].x, 1e-3);
}

TEST(Course, BothWheelsFindTheirSurfaceAllRound) {
  std::vector<glm::dvec3> path = readCoursePath();
  std::vector<Probe> probes = walkPath(path);
  ASSERT_FALSE(probes.empty());
  int flips = 0;
  for (size_t i = 0; i < probes.size(); ++i) {
    ASSERT_TRUE(surfaceUnderWheels(probes[i], probes[i].ceiling))
        << "no " << (probes[i].ceiling ? "ceiling" : "floor") << " at " << probes[i].at.x << ", "
        << probes[i].at.z;
    if (i + 1 < probes.size() && probes[i + 1].ceiling != probes[i].ceiling) {
      ++flips;
      // A flip needs the surface it starts from under it while it rolls and the other one where it lands.
      for (size_t k = i; k < probes.size() && k < i + static_cast<size_t>(kFlipLength / kProbeStep); ++k) {
        EXPECT_TRUE(surfaceUnderWheels(probes[k], false)) << "flip without floor at " << probes[k].at.z;
        EXPECT_TRUE(surfaceUnderWheels(probes[k], true)) << "flip without ceiling at " << probes[k].at.z;
      }
    }
  }
  EXPECT_GE(flips, 2) << "the course should make the driver use both surfaces";
  // The ends of the lap are on the floor, so both laps are driven alike.
  EXPECT_FALSE(probes.front().ceiling);
  EXPECT_FALSE(probes.back().ceiling);
}

TEST(Course, HasGapsOnBothSurfaces) {
  int floorGaps = 0, ceilingGaps = 0;
  for (const Probe& p : walkPath(readCoursePath(), 2.0)) {
    floorGaps += !surfaceUnderWheels(p, false);
    ceilingGaps += !surfaceUnderWheels(p, true);
  }
  EXPECT_GT(floorGaps, 0);
  EXPECT_GT(ceilingGaps, 0);
}

TEST(Course, LineTurnsNoTighterThanTheScooterCan) {
  std::vector<glm::dvec3> path = readCoursePath();
  double tightest = 1e9;
  const size_t k = 3;  // points about 6 units apart
  for (size_t i = k; i + k < path.size(); ++i) {
    glm::dvec2 a(path[i - k].x, path[i - k].z), b(path[i].x, path[i].z), c(path[i + k].x, path[i + k].z);
    double area2 = std::abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
    if (area2 < 1e-9) continue;
    double radius = glm::length(b - a) * glm::length(c - b) * glm::length(a - c) / (2.0 * area2);
    tightest = std::min(tightest, radius);
  }
  EXPECT_GE(tightest, 45.0);
}

TEST(Course, FinishGateIsCrossedOncePerLapAndClearOfTheStart) {
  std::vector<ModelFace> gate = readModel("finish.obj");
  ASSERT_FALSE(gate.empty());
  TriangleGrid grid;
  grid.add(gate, {0.0, -2.25, 0.01}, {0.999, 1.0, 1.0});
  // The wheels cut the gate when a vertical stroke through either wheel, from the surface up to the axle
  // and beyond, meets a gate triangle; step 0.25 is well below a frame's travel at full speed.
  auto touches = [&](const Probe& p) {
    double y0 = p.ceiling ? kSurface : -kSurface, y1 = p.ceiling ? kSurface - 0.6 : -kSurface + 0.6;
    for (double s = -1.0; s <= 1.0; s += 2.0) {
      glm::dvec3 w = p.at + s * kWheelOffset * p.side;
      if (grid.crossesVertical(w.x, w.z, y0, y1)) return true;
    }
    return false;
  };
  std::vector<Probe> probes = walkPath(readCoursePath(), 0.25);
  int crossings = 0;
  bool inside = touches(probes.front());
  EXPECT_FALSE(inside) << "the gate touches the scooter's start";
  for (const Probe& p : probes) {
    bool now = touches(p);
    crossings += now && !inside;
    inside = now;
  }
  EXPECT_EQ(crossings, 1);

  // At the start the whole scooter lies ahead of the gate: their boxes do not even meet.
  double scooterBack = -1e9, gateFront = 1e9;
  for (const char* file : {"wheels.obj", "kasten.obj", "man.obj"})
    for (const ModelFace& f : readModel(file))
      for (const ModelCorner& c : f.corners) scooterBack = std::max(scooterBack, c.position.z - 2.5);
  for (const Triangle& t : grid.triangles)
    for (const glm::dvec3& v : t) gateFront = std::min(gateFront, v.z);
  EXPECT_LT(scooterBack + 0.5, gateFront);
}

TEST(Course, ReferenceLineClearsEveryObstacle) {
  // Obstacle surfaces sampled densely; the scooter is a cylinder of radius 0.5 standing 1.2 high.
  std::map<std::pair<int, int>, std::vector<glm::dvec3>> points;
  int obstacleCount = 0;
  for (const char* file : {"boom.obj", "babylon.obj", "ghoul.obj"}) {
    std::vector<ModelFace> faces = readModel(file);
    EXPECT_FALSE(faces.empty()) << file;
    obstacleCount += faces.empty() ? 0 : 1;
    for (const ModelFace& f : faces) {
      glm::dvec3 a = f.corners[0].position, b = f.corners[1].position, c = f.corners[2].position;
      int n =
          1 + static_cast<int>(std::max({glm::length(b - a), glm::length(c - a), glm::length(c - b)}) / 0.1);
      for (int i = 0; i <= n; ++i)
        for (int j = 0; i + j <= n; ++j) {
          glm::dvec3 p =
              a + (b - a) * (double(i) / n) + (c - a) * (double(j) / n) - glm::dvec3(0.0, kSurface, 0.0);
          points[{TriangleGrid::cell(p.x), TriangleGrid::cell(p.z)}].push_back(p);
        }
    }
  }
  ASSERT_EQ(obstacleCount, 3);
  double closest = 1e9;
  for (const Probe& p : walkPath(readCoursePath())) {
    double y0 = p.ceiling ? kSurface - 1.2 : -kSurface, y1 = p.ceiling ? kSurface : -kSurface + 1.2;
    for (int dx = -1; dx <= 1; ++dx)
      for (int dz = -1; dz <= 1; ++dz) {
        auto found = points.find({TriangleGrid::cell(p.at.x) + dx, TriangleGrid::cell(p.at.z) + dz});
        if (found == points.end()) continue;
        for (const glm::dvec3& q : found->second)
          if (q.y >= y0 && q.y <= y1) closest = std::min(closest, std::hypot(q.x - p.at.x, q.z - p.at.z));
      }
  }
  EXPECT_GT(closest, 0.5);
}

TEST(Course, FloorModelsStayWithinTheirTriangleBudget) {
  for (const char* file : kFloorFiles) {
    size_t faces = readModel(file).size();
    EXPECT_GT(faces, 1000u) << file;
    EXPECT_LT(faces, 60000u) << file;
  }
}

}  // namespace

namespace {

// A collision model of the game's own kind, built from a shipped model file.
CollisionModel3D* collisionModelOf(const char* file) {
  CollisionModel3D* model = keep(newCollisionModel3D());
  for (const ModelFace& f : readModel(file)) {
    float v[3][3];
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) v[i][k] = static_cast<float>(f.corners[i].position[k]);
    model->addTriangle(v[0], v[1], v[2]);
  }
  model->finalize();
  return model;
}

void place(CollisionModel3D* model, const glm::mat4& m) {
  model->setTransform(&m[0][0]);
}

// The wheels' node matrix at a point of the line: axle 0.33 off the surface, facing along the line,
// rolled over on the ceiling.
glm::mat4 wheelsAt(const glm::dvec3& at, const glm::dvec3& ahead, bool ceiling) {
  float heading = static_cast<float>(std::atan2(-(ahead.x - at.x), -(ahead.z - at.z)));
  float axleY = static_cast<float>(ceiling ? kSurface - 0.33 : -kSurface + 0.33);
  glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(at.x, axleY, at.z));
  m = glm::rotate(m, heading, glm::vec3(0.0f, 1.0f, 0.0f));
  if (ceiling) m = glm::rotate(m, 3.14159265f, glm::vec3(0.0f, 0.0f, 1.0f));
  return m;
}

}  // namespace

TEST(Course, TheGamesCollisionTestFindsTheFloorUnderTheWheelsAllRound) {
  std::vector<CollisionModel3D*> floors;
  for (const char* file : kFloorFiles) {
    floors.push_back(collisionModelOf(file));
    place(floors.back(), glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, -2.2f, 0.0f)));
  }
  CollisionModel3D* wheels = collisionModelOf("wheels.obj");
  auto onFloor = [&] {
    for (CollisionModel3D* f : floors)
      if (f->collision(wheels)) return true;
    return false;
  };
  std::vector<glm::dvec3> path = readCoursePath();
  place(wheels, glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, -1.87f, -2.5f)));
  EXPECT_TRUE(onFloor()) << "the scooter cannot accelerate at the start";
  for (size_t i = 0; i + 1 < path.size(); ++i) {
    place(wheels, wheelsAt(path[i], path[i + 1], path[i].y > 0.0));
    EXPECT_TRUE(onFloor()) << "point " << i << " at " << path[i].x << ", " << path[i].z;
  }
}

TEST(Course, TheGamesCollisionTestSeesTheGateOnlyWhenTheScooterPasses) {
  CollisionModel3D* gate = collisionModelOf("finish.obj");
  place(gate, glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, -2.25f, 0.01f)),
                         glm::vec3(0.999f, 1.0f, 1.0f)));
  std::vector<CollisionModel3D*> scooter;
  for (const char* file : {"wheels.obj", "kasten.obj", "man.obj"}) scooter.push_back(collisionModelOf(file));
  auto touches = [&](const glm::mat4& m) {
    for (CollisionModel3D* part : scooter) {
      place(part, m);
      if (gate->collision(part)) return true;
    }
    return false;
  };
  EXPECT_FALSE(touches(glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, -1.87f, -2.5f))));
  // Coming round at full speed, one unit per frame: some frame must meet the gate.
  int frames = 0;
  for (double z = 12.0; z > -1.0; z -= 1.0)
    frames += touches(glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, -1.87f, static_cast<float>(z))));
  EXPECT_GE(frames, 3);
}
