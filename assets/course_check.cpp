#include "assets/course_check.h"

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace {

constexpr double kClosure = 1e-6;
constexpr double kSampleStep = 1.0;  // centre-line samples for the nearness test

// The closest two samples of the centre line come that are more than kNeighbourArc apart along the lap;
// samples are bucketed by cells as wide as the distance that matters, so only neighbouring cells compare.
double closestApproach(const CourseLayout& layout) {
  const double total = layout.length();
  const int count = static_cast<int>(std::ceil(total / kSampleStep));
  std::vector<glm::dvec2> points;
  std::unordered_map<int64_t, std::vector<int>> cells;
  auto cellOf = [](double v) { return static_cast<int64_t>(std::floor(v / kClosestCentreLines)); };
  auto key = [](int64_t x, int64_t z) { return x * 1000003 + z; };
  for (int i = 0; i < count; ++i) {
    glm::dvec3 p = layout.poseAt(total * i / count).position;
    points.emplace_back(p.x, p.z);
    cells[key(cellOf(p.x), cellOf(p.z))].push_back(i);
  }
  // Samples fewer than this many apart, either way round the lap, are neighbours.
  const int neighbours = static_cast<int>(std::ceil(kNeighbourArc * count / total));
  double closest = 1e30;
  for (int i = 0; i < count; ++i) {
    int64_t cx = cellOf(points[i].x), cz = cellOf(points[i].y);
    for (int dx = -1; dx <= 1; ++dx)
      for (int dz = -1; dz <= 1; ++dz) {
        auto found = cells.find(key(cx + dx, cz + dz));
        if (found == cells.end()) continue;
        for (int j : found->second) {
          const int apart = std::abs(j - i);
          if (std::min(apart, count - apart) < neighbours) continue;
          closest = std::min(closest, glm::distance(points[i], points[j]));
        }
      }
  }
  return closest;
}

// A flip is forced when the surface the driver leaves has a gap, or a wall across it, before the driver
// could next change surface.
bool surfaceEndsAhead(const CourseLayout& layout, size_t flipIndex, bool leaving) {
  const size_t count = layout.segments.size();
  for (size_t k = 1; k < count; ++k) {
    const CourseSegment& seg = layout.segments[(flipIndex + k) % count];
    if (!(leaving ? seg.ceiling : seg.floor)) return true;
    for (const ObstaclePlacement& o : layout.obstacles)
      if (o.variant == kBarrelWall && o.type == ObstacleType::barrels && o.ceiling == leaving &&
          o.s >= seg.start && o.s < seg.start + seg.length)
        return true;
    if (seg.flip) return false;
  }
  return false;
}

int forcedFlips(const CourseLayout& layout) {
  int forced = 0;
  for (size_t i = 0; i < layout.segments.size(); ++i) {
    const CourseSegment& seg = layout.segments[i];
    if (!seg.flip) continue;
    bool leavingCeiling = layout.driverOnCeiling(seg.start);
    if (surfaceEndsAhead(layout, i, leavingCeiling)) ++forced;
  }
  return forced;
}

}  // namespace

bool CourseCheck::passes() const {
  return closed && closestApproach >= kClosestCentreLines && length >= kShortestLap &&
         length <= kLongestLap && bothRadii && forcedFlips >= kFewestForcedFlips;
}

CourseCheck checkCourse(const CourseLayout& layout) {
  CourseCheck check;
  const glm::dvec3 start = layout.segments.front().startPosition;
  check.closed = glm::distance(layout.endPosition(), start) < kClosure &&
                 std::abs(std::remainder(layout.endHeading(), 2.0 * M_PI)) < kClosure;
  check.length = layout.length();
  bool small = false, large = false;
  for (const CourseSegment& seg : layout.segments) {
    small = small || seg.kind == SegmentKind::smallCurve;
    large = large || seg.kind == SegmentKind::largeCurve;
  }
  check.bothRadii = small && large;
  check.closestApproach = closestApproach(layout);
  check.forcedFlips = forcedFlips(layout);
  return check;
}
