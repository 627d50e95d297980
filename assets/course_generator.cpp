#include "assets/course_generator.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "assets/course_check.h"
#include "assets/course_layout.h"

namespace {

constexpr double kStartStraight = 130.0;  // open sky, the gate and the start, as on the shipped course
constexpr double kTransition = 60.0;      // a flip lands about 36 units after it starts, 4 units in
constexpr double kLeadIn = 30.0;          // straight before a flip, so the driver is lined up
constexpr double kFullSpeedRun = 500.0;   // holding W from the start reaches full speed about here
// The reference driver passes one obstacle at a time, never while it flies, never in a tight bend.
constexpr double kObstacleSpacing = 50.0;
constexpr double kClearOfFlips = 40.0;
constexpr double kOtherSurfaceSpacing = 15.0;
constexpr int kAttemptsPerShape = 40;

// A small counter-based generator (SplitMix64): the same numbers on every machine and library, unlike
// the distributions of <random>.
class SeededNumbers {
 public:
  explicit SeededNumbers(uint64_t seed) : state_(seed) {}

  uint32_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
  }
  // A whole number from low to high, both included.
  int between(int low, int high) {
    return low + static_cast<int>(next() % static_cast<uint32_t>(high - low + 1));
  }
  bool chance(int percent) { return between(1, 100) <= percent; }
  // A length from low to high in steps of 5.
  double length(int low, int high) { return 5.0 * between(low / 5, high / 5); }
  double fraction() { return next() / 4294967296.0; }

 private:
  uint64_t state_;
};

SegmentPlan straight(double length, bool floor = true, bool ceiling = true) {
  return {SegmentKind::straight, length, 0.0, floor, ceiling, false};
}
SegmentPlan transition(bool flip) {
  return {SegmentKind::transition, kTransition, 0.0, true, true, flip};
}
SegmentPlan curve(bool small, double turn) {
  return {small ? SegmentKind::smallCurve : SegmentKind::largeCurve, 0.0, turn, true, true, false};
}

// A wall across one surface of a straight, by the index of the straight in the plan.
struct PlannedWall {
  size_t segment = 0;
  bool ceiling = false;
};

struct Draft {
  CoursePlan plan;
  std::vector<PlannedWall> walls;
  std::vector<size_t> curveEnds;  // index after each curve: where the next run begins

  bool lastIsCurve() const {
    return plan.segments.back().kind == SegmentKind::smallCurve ||
           plan.segments.back().kind == SegmentKind::largeCurve;
  }
  void add(const SegmentPlan& seg) { plan.segments.push_back(seg); }
  // A flip needs a straight run-up.
  void leadInIfCurved(SeededNumbers& rng) {
    if (lastIsCurve()) add(straight(rng.length(static_cast<int>(kLeadIn), 50)));
  }
};

// The curves of the lap in order: four more one way than the other, so that the lap turns once round,
// and pairs the other way besides; small and large both among them.
std::vector<SegmentPlan> curves(SeededNumbers& rng, int pairs) {
  const double way = rng.chance(50) ? -1.0 : 1.0;
  std::vector<SegmentPlan> list;
  for (int i = 0; i < 4 + pairs; ++i) list.push_back(curve(rng.chance(35), way));
  for (int i = 0; i < pairs; ++i) list.push_back(curve(rng.chance(50), -way));
  for (size_t i = list.size() - 1; i > 0; --i) std::swap(list[i], list[rng.next() % (i + 1)]);
  if (std::all_of(list.begin(), list.end(), [&](const SegmentPlan& c) { return c.kind == list[0].kind; })) {
    SegmentPlan& changed = list[rng.next() % list.size()];
    changed.kind =
        changed.kind == SegmentKind::smallCurve ? SegmentKind::largeCurve : SegmentKind::smallCurve;
  }
  return list;
}

// Up onto the ceiling, forced by a floor gap or by a wall across the floor.
void addFlipUp(Draft& draft, SeededNumbers& rng) {
  draft.leadInIfCurved(rng);
  draft.add(transition(true));
  if (rng.chance(60)) {
    draft.add(straight(rng.length(60, 140), false, true));
  } else {
    draft.walls.push_back({draft.plan.segments.size(), false});
    draft.add(straight(rng.length(70, 110)));
  }
}

// Down onto the floor, forced or not: a ceiling gap, a wall across the ceiling, or nothing after it.
void addFlipDown(Draft& draft, SeededNumbers& rng, bool beforeStart) {
  draft.leadInIfCurved(rng);
  draft.add(transition(true));
  if (beforeStart) return;  // the open start straight follows
  int kind = rng.between(0, 2);
  if (kind == 0) {
    draft.add(straight(rng.length(60, 140), true, false));
  } else if (kind == 1) {
    draft.walls.push_back({draft.plan.segments.size(), true});
    draft.add(straight(rng.length(70, 110)));
  } else {
    draft.add(straight(rng.length(20, 60)));
  }
}

// The chain of segments, run after run between the curves, with two to four trips onto the ceiling.
Draft draftLap(SeededNumbers& rng, int pairs) {
  Draft draft;
  std::vector<SegmentPlan> bends = curves(rng, pairs);
  const int runs = static_cast<int>(bends.size());  // run r comes after curve r-1; run 0 after the start
  // The runs where a trip onto the ceiling begins, and the run where each ends.
  std::vector<int> ups;
  for (int r = 1; r < runs; ++r) ups.push_back(r);
  for (size_t i = ups.size() - 1; i > 0; --i) std::swap(ups[i], ups[rng.next() % (i + 1)]);
  ups.resize(std::min<size_t>(ups.size(), static_cast<size_t>(rng.between(2, 4))));
  std::sort(ups.begin(), ups.end());
  std::vector<int> downs;
  for (size_t i = 0; i < ups.size(); ++i) {
    int last = i + 1 < ups.size() ? ups[i + 1] : runs;
    downs.push_back(rng.between(ups[i], last));
  }

  draft.add(straight(kStartStraight, true, false));
  draft.add(straight(rng.length(40, 80)));
  bool up = false;
  for (int r = 0; r <= runs; ++r) {
    if (r > 0) {
      draft.add(bends[static_cast<size_t>(r - 1)]);
      draft.curveEnds.push_back(draft.plan.segments.size());
    }
    const bool last = r == runs;
    for (size_t i = 0; i < ups.size(); ++i)
      if (up && downs[i] == r && ups[i] != r) {
        addFlipDown(draft, rng, last);
        up = false;
      }
    if (!up && std::find(ups.begin(), ups.end(), r) != ups.end()) {
      addFlipUp(draft, rng);
      up = true;
      for (size_t i = 0; i < ups.size(); ++i)
        if (ups[i] == r && downs[i] == r) {
          if (rng.chance(50)) draft.add(straight(rng.length(20, 80)));
          addFlipDown(draft, rng, last);
          up = false;
        }
    }
    if (!up && last && draft.plan.segments.back().kind != SegmentKind::transition && rng.chance(40))
      draft.add(straight(rng.length(20, 60)));
    else if (!last && rng.chance(70))
      draft.add(straight(rng.length(40, 140)));
  }
  if (up) addFlipDown(draft, rng, true);
  return draft;
}

// Direction of travel after a segment, as a quarter-turn count: 0 is -z, 1 is -x (left of -z), ...
int quarterAfter(int quarter, const SegmentPlan& seg) {
  return ((quarter + static_cast<int>(seg.turn)) % 4 + 4) % 4;
}

// Closes the lap by lengthening straights that run the way the lap still has to go: every run heads along
// one of the four axes, so each axis needs one run against the gap that is left.
bool closeLap(Draft& draft) {
  for (int axis = 0; axis < 2; ++axis) {
    CourseLayout layout(draft.plan);
    glm::dvec3 miss = layout.segments.front().startPosition - layout.endPosition();
    double gap = axis == 0 ? miss.x : miss.z;
    gap = std::round(gap * 1000.0) / 1000.0;
    if (gap == 0.0) continue;
    // Quarter 0 runs -z, 1 runs -x, 2 runs +z, 3 runs +x.
    int wanted = axis == 0 ? (gap < 0 ? 1 : 3) : (gap < 0 ? 0 : 2);
    int quarter = 0;
    size_t best = draft.plan.segments.size();
    for (size_t i = 1; i < draft.plan.segments.size(); ++i) {
      const SegmentPlan& seg = draft.plan.segments[i];
      if (seg.turn == 0.0 && seg.kind == SegmentKind::straight && seg.floor && seg.ceiling &&
          quarter == wanted && best == draft.plan.segments.size())
        best = i;
      quarter = quarterAfter(quarter, seg);
    }
    if (best == draft.plan.segments.size()) return false;
    draft.plan.segments[best].length += std::abs(gap);
  }
  return true;
}

bool nearTransition(const CourseLayout& layout, double s, double margin) {
  for (const CourseSegment& seg : layout.segments)
    if (seg.kind == SegmentKind::transition && s > seg.start - margin && s < seg.start + seg.length + margin)
      return true;
  return false;
}

bool nearSmallCurve(const CourseLayout& layout, double s) {
  for (const CourseSegment& seg : layout.segments)
    if (seg.kind == SegmentKind::smallCurve && s > seg.start - kClearOfFlips &&
        s < seg.start + seg.length + kClearOfFlips)
      return true;
  return false;
}

bool nearWall(const CoursePlan& plan, double s) {
  for (const ObstaclePlacement& o : plan.obstacles)
    if (o.variant == kBarrelWall && std::abs(o.s - s) < kOtherSurfaceSpacing) return true;
  return false;
}

ObstaclePlacement randomObstacle(SeededNumbers& rng, double s, bool ceiling, bool onDriversSurface) {
  ObstaclePlacement o;
  o.s = s;
  o.ceiling = ceiling;
  int kind = rng.between(0, 9);
  if (kind < 5) {
    o.type = ObstacleType::barrels;
    o.lateral = (rng.chance(50) ? 1.0 : -1.0) * (0.9 + 0.1 * rng.between(0, 6));
    if (onDriversSurface) {
      // The drums lying beside clusters 0 and 2 reach up to 2.2 from the middle: turned across the road
      // they would stand in the driver's line. Cluster 0 stays narrow when it lies along the road.
      o.variant = rng.between(0, 1);
      o.spin = (rng.chance(50) ? 0.0 : M_PI) + 0.05 * rng.between(-2, 2);
    } else {
      o.variant = rng.between(0, 2);
      o.spin = 2.0 * M_PI * rng.fraction();
    }
  } else if (kind < 8) {
    o.type = ObstacleType::ghoul;
    o.variant = rng.between(0, 2);
    o.lateral = 0.1 * rng.between(-7, 7);
    o.spin = 0.1 * rng.between(-6, 6);
  } else {
    o.type = ObstacleType::station;
    o.variant = rng.between(0, 1);
    o.lateral = 2.4 * rng.between(-1, 1);
    o.spin = onDriversSurface ? 0.0 : 0.1 * rng.between(-3, 3);
  }
  return o;
}

// Obstacles along the lap: walls where the draft wants them; on the driver's surface one at a time, on
// straights and wide bends, clear of flips; on the other surface more freely. None until the scooter has
// had room to reach full speed.
void placeObstacles(Draft& draft, SeededNumbers& rng) {
  CourseLayout layout(draft.plan);
  const double firstS = layout.startS + kFullSpeedRun;
  for (const PlannedWall& wall : draft.walls) {
    const CourseSegment& seg = layout.segments[wall.segment];
    double s = seg.start + 20.0 + 5.0 * rng.between(0, static_cast<int>((seg.length - 40.0) / 5.0));
    if (s >= firstS) {
      draft.plan.obstacles.push_back({ObstacleType::barrels, s, 0.0, wall.ceiling, 0.0, kBarrelWall});
    } else {  // too early for a wall: a gap forces the same flip
      SegmentPlan& straight = draft.plan.segments[wall.segment];
      (wall.ceiling ? straight.ceiling : straight.floor) = false;
    }
  }
  const int chanceOnDriver = rng.between(35, 70), chanceOnOther = rng.between(20, 50);
  double lastOnDriver = -1e9, lastOnOther[2] = {-1e9, -1e9};
  for (double s = firstS; s < layout.length() + layout.startS - 60.0; s += 5.0) {
    double at = s < layout.length() ? s : s - layout.length();
    const CourseSegment& seg = layout.segmentAt(at);
    bool driverUp = layout.driverOnCeiling(at);
    if (s - lastOnDriver >= kObstacleSpacing && seg.kind != SegmentKind::transition &&
        layout.hasSurfaceAt(at, driverUp) && !nearTransition(layout, at, kClearOfFlips) &&
        !nearSmallCurve(layout, at) && rng.chance(chanceOnDriver / 5 + 1)) {
      draft.plan.obstacles.push_back(randomObstacle(rng, at, driverUp, true));
      lastOnDriver = s;
      continue;
    }
    bool other = !driverUp;
    if (s - lastOnOther[other] >= kOtherSurfaceSpacing && layout.hasSurfaceAt(at, other) &&
        !nearWall(draft.plan, at) && !nearTransition(layout, at, 20.0) && rng.chance(chanceOnOther / 5 + 1)) {
      draft.plan.obstacles.push_back(randomObstacle(rng, at, other, false));
      lastOnOther[other] = s;
    }
  }
}

}  // namespace

CoursePlan generateCoursePlan(uint32_t seed) {
  // The number of bends against the lap's turn shapes the whole lap, and a lap with more of them passes
  // the checks less often: the seed decides it first, and only a shape that never passes gives way to a
  // simpler one. Otherwise most laps would be rectangles.
  SeededNumbers shape(static_cast<uint64_t>(seed) * 0x9E3779B97F4A7C15ull + 1);
  for (int pairs = shape.between(0, 2); pairs >= 0; --pairs)
    for (int attempt = 0; attempt < kAttemptsPerShape; ++attempt) {
      SeededNumbers rng((static_cast<uint64_t>(seed) << 16) ^ static_cast<uint64_t>(attempt * 4 + pairs));
      Draft draft = draftLap(rng, pairs);
      if (!closeLap(draft)) continue;
      placeObstacles(draft, rng);
      if (checkCourse(CourseLayout(draft.plan)).passes()) return draft.plan;
    }
  // Never met on the seeds tried; a course is always raceable.
  return classicCoursePlan();
}

uint32_t dailyCourseSeed(int year, int month, int day) {
  uint64_t day_number =
      static_cast<uint64_t>(year) * 10000u + static_cast<uint64_t>(month) * 100u + static_cast<uint64_t>(day);
  SeededNumbers rng(day_number * 0x2545F4914F6CDD1Dull);
  return rng.next();
}
