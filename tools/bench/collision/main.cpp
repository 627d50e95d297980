// Collision benchmark: a wheel against floors of 20k and 200k triangles (and the shipped course floors when
// they exist), at placements well apart, grazing and deep. Times our tree test, the brute-force reference
// and FCL's boolean mesh-mesh test on the same pairs, checks our answers against brute force, and replays
// the landing correction (the wheel raised 0.01 per test while it collides, from 0.3 into the floor).
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_meshes.h"
#include "fcl_pair.h"
#include "platform/coldet/coldet.h"
#include "reference/brute_force_collision.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr float kWheelRadius = 0.34f;
constexpr float kFloorDrop = -2.2f;           // the course's floors are lowered by this much
constexpr int kPlacementsPerKind = 100;       // per floor and kind of placement
constexpr int kRepeats = 9;                   // timed runs per placement; the median counts
constexpr int kLandings = 200;                // per floor
constexpr float kLandingStart = 0.3f;         // how deep in the floor a landing starts
constexpr float kLandingStep = 0.01f;         // the correction's lift per test
constexpr double kBruteBudgetSeconds = 20.0;  // brute force is slow: per floor, this many seconds of it
constexpr int kLandingRepeats = 5;            // replays per landing; the median counts
constexpr int kMostLifts = 1000;              // a landing that needs more is stuck in a wall: give up

enum Kind { kApart, kGrazing, kDeep, kKindCount };
const char* const kKindNames[kKindCount] = {"apart", "grazing", "deep"};

double microsecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

double threadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) * 1e-6;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

std::unique_ptr<CollisionModel3D> makeModel(const BenchMesh& mesh) {
  std::unique_ptr<CollisionModel3D> model(newCollisionModel3D(false));
  for (std::size_t i = 0; i + 9 <= mesh.corners.size(); i += 9) {
    model->addTriangle(&mesh.corners[i], &mesh.corners[i + 3], &mesh.corners[i + 6]);
  }
  model->finalize();
  return model;
}

struct Placement {
  Kind kind = kApart;
  glm::mat4 matrix{1.0f};
};

// The wheel's axle above a contact spot (world space), turned by yaw and spun by its roll angle.
glm::mat4 wheelAt(float x, float axleY, float z, float yaw, float spin) {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(x, axleY, z));
  m = glm::rotate(m, yaw, glm::vec3(0, 1, 0));
  return glm::rotate(m, spin, glm::vec3(1, 0, 0));
}

struct Spot {
  float x = 0, y = 0, z = 0;
};

class SpotPicker {
 public:
  explicit SpotPicker(const BenchMesh& floor) : spots_(upFacingSpots(floor)) {}
  bool empty() const { return spots_.empty(); }
  Spot pick(std::mt19937& rng) {
    std::uniform_int_distribution<std::size_t> index(0, spots_.size() / 3 - 1);
    const std::size_t i = index(rng);
    return {spots_[3 * i], spots_[3 * i + 1] + kFloorDrop, spots_[3 * i + 2]};
  }

 private:
  std::vector<float> spots_;
};

std::vector<Placement> makePlacements(SpotPicker& spots, std::mt19937& rng) {
  std::uniform_real_distribution<float> angle(0, 6.2831853f), graze(-0.004f, 0.004f);
  const float lift[kKindCount] = {0.3f, 0.0f, -0.1f};
  std::vector<Placement> placements;
  for (int kind = 0; kind < kKindCount; ++kind) {
    for (int i = 0; i < kPlacementsPerKind; ++i) {
      const Spot s = spots.pick(rng);
      const float axle = s.y + kWheelRadius + lift[kind] + (kind == kGrazing ? graze(rng) : 0.0f);
      placements.push_back({Kind(kind), wheelAt(s.x, axle, s.z, angle(rng), angle(rng))});
    }
  }
  return placements;
}

struct PairTimes {
  std::vector<double> ours[kKindCount], fcl[kKindCount], brute[kKindCount];
  std::vector<double> oursOverFcl[kKindCount], oursOverBrute[kKindCount];
  int hits[kKindCount] = {};
  int bruteChecked = 0, bruteMismatches = 0, fclDisagreements = 0;
};

const glm::mat4 kParking = glm::translate(glm::mat4(1.0f), glm::vec3(1e4f, 1e4f, 1e4f));

// Our cost as the game pays it: the wheel has just moved here from elsewhere, then it is tested.
double timeOurs(CollisionModel3D& wheel, CollisionModel3D& floor, const glm::mat4& m, bool& hit) {
  const Clock::time_point start = Clock::now();
  wheel.setTransform(glm::value_ptr(m));
  hit = wheel.collision(&floor);
  return microsecondsSince(start);
}

double timeFcl(FclPair& fcl, const glm::mat4& m, bool& hit) {
  const Clock::time_point start = Clock::now();
  hit = fcl.collide(glm::value_ptr(m));
  return microsecondsSince(start);
}

// Brute force on the first placements of each kind, as many as its time budget allows: our answers must
// equal its answers.
void checkBruteForce(CollisionModel3D& wheel, CollisionModel3D& floor,
                     const std::vector<Placement>& placements, const std::vector<std::vector<double>>& ours,
                     const std::vector<char>& oursHit, PairTimes& times) {
  int bruteLimit = kPlacementsPerKind;  // cut to the budget after the first run
  int bruteDone[kKindCount] = {};
  for (std::size_t i = 0; i < placements.size(); ++i) {
    const Kind kind = placements[i].kind;
    if (bruteDone[kind] >= bruteLimit) continue;
    wheel.setTransform(glm::value_ptr(placements[i].matrix));
    const Clock::time_point start = Clock::now();
    const bool reference = bruteForceCollision(wheel, floor);
    const double bruteUs = microsecondsSince(start);
    if (times.bruteChecked == 0) {
      bruteLimit =
          std::max(3, std::min(kPlacementsPerKind, int(kBruteBudgetSeconds * 1e6 / kKindCount / bruteUs)));
    }
    ++bruteDone[kind];
    times.brute[kind].push_back(bruteUs);
    times.oursOverBrute[kind].push_back(median(ours[i]) / bruteUs);
    ++times.bruteChecked;
    times.bruteMismatches += reference != bool(oursHit[i]);
  }
}

// Every placement is timed once per round, in turn, so no test follows a test of the same placement (our
// model remembers the last pair it found meeting, which would make a repeat nearly free).
PairTimes timePairs(CollisionModel3D& wheel, CollisionModel3D& floor, FclPair& fcl,
                    const std::vector<Placement>& placements) {
  PairTimes times;
  const std::size_t count = placements.size();
  std::vector<std::vector<double>> ours(count), theirs(count);
  std::vector<char> oursHit(count), fclHit(count);
  for (int round = 0; round < kRepeats; ++round) {
    for (std::size_t i = 0; i < count; ++i) {
      bool hit = false;
      ours[i].push_back(timeOurs(wheel, floor, placements[i].matrix, hit));
      oursHit[i] = hit;
      if (!FclPair::available()) continue;
      theirs[i].push_back(timeFcl(fcl, placements[i].matrix, hit));
      fclHit[i] = hit;
    }
  }
  for (std::size_t i = 0; i < count; ++i) {
    const Kind kind = placements[i].kind;
    times.ours[kind].push_back(median(ours[i]));
    times.hits[kind] += oursHit[i];
    if (!FclPair::available()) continue;
    times.fcl[kind].push_back(median(theirs[i]));
    times.oursOverFcl[kind].push_back(median(ours[i]) / median(theirs[i]));
    times.fclDisagreements += oursHit[i] != fclHit[i];
  }
  checkBruteForce(wheel, floor, placements, ours, oursHit, times);
  return times;
}

struct LandingTimes {
  double worstMs = 0;
  double worstCpuMs = 0;  // the same on this thread's processor clock, blind to other processes
  double medianMs = 0;
  int worstSteps = 0;  // lifts of the slowest landing
  int mostSteps = 0;
};

// The correction as the game runs it: while the wheel collides with the floor, lift it and test again.
// Returns the lifts made and the time taken in ms.
int land(CollisionModel3D& wheel, CollisionModel3D& floor, const Spot& s, float yaw, float spin, double& ms,
         double& cpuMs) {
  float axle = s.y + kWheelRadius - kLandingStart;
  int steps = 0;
  const double cpuStart = threadCpuMs();
  const Clock::time_point start = Clock::now();
  wheel.setTransform(glm::value_ptr(wheelAt(s.x, axle, s.z, yaw, spin)));
  while (wheel.collision(&floor) && steps < kMostLifts) {
    axle += kLandingStep;
    ++steps;
    wheel.setTransform(glm::value_ptr(wheelAt(s.x, axle, s.z, yaw, spin)));
  }
  ms = microsecondsSince(start) / 1000.0;
  cpuMs = threadCpuMs() - cpuStart;
  return steps;
}

// Each landing is replayed a few times and its median kept: the machine is shared, and a worst case
// should be the landing's own cost, not another process taking the core.
LandingTimes timeLandings(CollisionModel3D& wheel, CollisionModel3D& floor, SpotPicker& spots,
                          std::mt19937& rng) {
  std::uniform_real_distribution<float> angle(0, 6.2831853f);
  std::vector<double> landings;
  LandingTimes result;
  for (int n = 0; n < kLandings; ++n) {
    const Spot s = spots.pick(rng);
    const float yaw = angle(rng), spin = angle(rng);
    std::vector<double> runs(kLandingRepeats), cpuRuns(kLandingRepeats);
    int steps = 0;
    for (int r = 0; r < kLandingRepeats; ++r) steps = land(wheel, floor, s, yaw, spin, runs[r], cpuRuns[r]);
    const double ms = median(runs);
    result.worstCpuMs = std::max(result.worstCpuMs, median(cpuRuns));
    landings.push_back(ms);
    if (ms > result.worstMs) {
      result.worstMs = ms;
      result.worstSteps = steps;
    }
    result.mostSteps = std::max(result.mostSteps, steps);
  }
  result.medianMs = median(landings);
  return result;
}

struct FloorResult {
  std::vector<double> oursOverFcl;
  double landingWorstMs = 0;
};

FloorResult benchFloor(const BenchMesh& floorMesh, const BenchMesh& wheelMesh, std::mt19937& rng) {
  std::printf("\n== %s against %s\n", wheelMesh.name.c_str(), floorMesh.name.c_str());
  const glm::mat4 floorMatrix = glm::translate(glm::mat4(1.0f), glm::vec3(0, kFloorDrop, 0));

  Clock::time_point start = Clock::now();
  std::unique_ptr<CollisionModel3D> floor = makeModel(floorMesh);
  const double buildMs = microsecondsSince(start) / 1000;
  floor->setTransform(glm::value_ptr(floorMatrix));
  std::unique_ptr<CollisionModel3D> wheel = makeModel(wheelMesh);
  wheel->setTransform(glm::value_ptr(kParking));
  start = Clock::now();
  wheel->collision(floor.get());
  const double fitMs = microsecondsSince(start) / 1000;
  start = Clock::now();
  FclPair fcl(floorMesh.corners, glm::value_ptr(floorMatrix), wheelMesh.corners);
  const double fclBuildMs = microsecondsSince(start) / 1000;
  std::printf("ours: build %.1f ms, first test %.1f ms; fcl: build %.1f ms%s\n", buildMs, fitMs, fclBuildMs,
              FclPair::available() ? "" : " (FCL not built in)");

  SpotPicker spots(floorMesh);
  FloorResult result;
  if (spots.empty()) {
    std::printf("no up-facing triangles: nothing to place a wheel on\n");
    return result;
  }
  const PairTimes times = timePairs(*wheel, *floor, fcl, makePlacements(spots, rng));
  std::printf("%-8s %5s %10s %10s %12s %10s %10s\n", "kind", "hits", "ours us", "fcl us", "brute us",
              "ours/fcl", "ours/brute");
  for (int k = 0; k < kKindCount; ++k) {
    std::printf("%-8s %5d %10.2f %10.2f %12.0f %10.3f %10.5f\n", kKindNames[k], times.hits[k],
                median(times.ours[k]), median(times.fcl[k]), median(times.brute[k]),
                median(times.oursOverFcl[k]), median(times.oursOverBrute[k]));
    result.oursOverFcl.insert(result.oursOverFcl.end(), times.oursOverFcl[k].begin(),
                              times.oursOverFcl[k].end());
  }
  std::printf("answers checked against brute force: %d, mismatches: %d; disagreements with fcl: %d of %d\n",
              times.bruteChecked, times.bruteMismatches, times.fclDisagreements,
              FclPair::available() ? 3 * kPlacementsPerKind : 0);
  if (times.bruteMismatches > 0) std::printf("ERROR: the tree test disagrees with brute force\n");

  const LandingTimes landing = timeLandings(*wheel, *floor, spots, rng);
  std::printf(
      "landing: %d landings, median %.3f ms, worst %.3f ms (%d lifts, processor time %.3f ms), most lifts "
      "%d\n",
      kLandings, landing.medianMs, landing.worstMs, landing.worstSteps, landing.worstCpuMs,
      landing.mostSteps);
  result.landingWorstMs = landing.worstMs;
  return result;
}

}  // namespace

int main() {
  std::mt19937 rng(2024);
  const BenchMesh wheel = makeWheel(kWheelRadius, 0.07f, 32, 6);
  std::vector<BenchMesh> floors = {makeTerrain(100, 60.0f), makeTerrain(316, 60.0f)};
  BenchMesh course = loadObjFloors(std::string(HQ_SOURCE_DIR) + "/data/Harrowquill2/models", "boden_");
  if (course.triangleCount() > 0) {
    floors.push_back(std::move(course));
  } else {
    std::printf("no data/Harrowquill2/models/boden_*.obj yet: generated floors only\n");
  }

  std::vector<double> ratios;
  double landingWorstMs = 0;
  for (const BenchMesh& floor : floors) {
    const FloorResult result = benchFloor(floor, wheel, rng);
    ratios.insert(ratios.end(), result.oursOverFcl.begin(), result.oursOverFcl.end());
    landingWorstMs = std::max(landingWorstMs, result.landingWorstMs);
  }
  std::printf("\n");
  if (!FclPair::available()) std::printf("FCL was not available: the ratio below is 0\n");
  std::printf("collision median ratio ours/fcl: %.3f, landing worst ms: %.3f\n", median(ratios),
              landingWorstMs);
  return 0;
}
