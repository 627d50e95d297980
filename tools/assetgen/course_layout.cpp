#include "course_layout.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace {

constexpr double kPiHalf = 1.57079632679489661923;
constexpr double kLargeRadius = 130.0;  // above the 115 that full speed can still turn
constexpr double kSmallRadius = 50.0;   // taken at about three quarters of full speed on the racing line

// The driver's line: how far to the side of an obstacle it keeps, and how gently it swerves.
constexpr double kDriverClearance = 1.2;
constexpr double kSwervePlateau = 6.0;
constexpr double kSwerveRamp = 30.0;
// Where in a transition the driver starts its flip: a flip covers about 36 units at full speed.
constexpr double kFlipLead = 4.0;

struct SegmentPlan {
  SegmentKind kind;
  double length;  // straights and transitions
  double turn;    // curves: +1 left, -1 right, a quarter turn each
  bool floor;
  bool ceiling;
};

// The lap, from the start straight round to it again. The start straight has no ceiling, so every lap
// ends on the floor; the floor gap, the ceiling gap and the barrel wall each force a flip.
const SegmentPlan kLap[] = {
    {SegmentKind::straight, 130.0, 0.0, true, false},  // start straight, open sky
    {SegmentKind::straight, 60.0, 0.0, true, true},    //
    {SegmentKind::largeCurve, 0.0, -1.0, true, true},  //
    {SegmentKind::transition, 60.0, 0.0, true, true},  // flip up here...
    {SegmentKind::straight, 100.0, 0.0, false, true},  // ...over the floor gap
    {SegmentKind::transition, 60.0, 0.0, true, true},  //
    {SegmentKind::largeCurve, 0.0, -1.0, true, true},  //
    {SegmentKind::straight, 80.0, 0.0, true, true},    // slalom
    {SegmentKind::smallCurve, 0.0, 1.0, true, true},   // chicane
    {SegmentKind::straight, 40.0, 0.0, true, true},    //
    {SegmentKind::smallCurve, 0.0, -1.0, true, true},  //
    {SegmentKind::straight, 70.0, 0.0, true, true},    //
    {SegmentKind::largeCurve, 0.0, -1.0, true, true},  //
    {SegmentKind::straight, 80.0, 0.0, true, true},    //
    {SegmentKind::transition, 60.0, 0.0, true, true},  // back down here...
    {SegmentKind::straight, 100.0, 0.0, true, false},  // ...under the ceiling gap
    {SegmentKind::transition, 60.0, 0.0, true, true},  // up again...
    {SegmentKind::straight, 60.0, 0.0, true, true},    // ...over the barrel wall
    {SegmentKind::largeCurve, 0.0, -1.0, true, true},  //
    {SegmentKind::transition, 60.0, 0.0, true, true},  // down before the open start straight
};

const ObstaclePlacement kObstacles[] = {
    {ObstacleType::barrels, 25.0, -1.2, false, 0.3, 0},
    {ObstacleType::ghoul, 150.0, -0.5, false, 0.2, 0},
    {ObstacleType::barrels, 172.0, 1.5, true, 1.1, 1},
    {ObstacleType::barrels, 290.0, -1.5, false, 2.0, 2},
    {ObstacleType::ghoul, 335.0, 0.6, true, -0.4, 1},
    {ObstacleType::ghoul, 490.0, -0.6, true, 0.5, 2},
    {ObstacleType::barrels, 540.0, 1.5, true, 0.7, 0},
    {ObstacleType::station, 690.0, 2.4, false, 0.0, 0},
    {ObstacleType::barrels, 760.0, -1.5, true, 2.6, 1},
    {ObstacleType::barrels, 835.0, 1.5, false, 1.4, 2},
    {ObstacleType::ghoul, 880.0, 0.0, true, 3.1, 0},
    {ObstacleType::ghoul, 862.0, -0.6, false, -0.3, 1},
    {ObstacleType::station, 997.0, 0.0, true, 0.3, 1},
    {ObstacleType::barrels, 1125.0, -1.3, false, 0.9, 0},
    {ObstacleType::ghoul, 1145.0, 0.6, true, 0.6, 2},
    {ObstacleType::station, 1250.0, -2.4, false, 0.0, 1},
    {ObstacleType::ghoul, 1300.0, -0.5, true, -0.6, 0},
    {ObstacleType::barrels, 1400.0, 1.4, false, 1.9, 1},
    {ObstacleType::station, 1425.0, -2.4, true, 0.0, 0},
    {ObstacleType::ghoul, 1545.0, 0.6, false, 0.4, 2},
    {ObstacleType::barrels, 1580.0, -1.4, false, 0.2, 2},
    {ObstacleType::barrels, 1705.0, 0.0, false, 0.0, 3},
    {ObstacleType::ghoul, 1790.0, -0.6, true, 0.1, 1},
    {ObstacleType::barrels, 1870.0, 1.4, true, 1.3, 0},
};

// Half the width an obstacle blocks across the track.
double halfWidth(ObstacleType type, int variant) {
  switch (type) {
    case ObstacleType::barrels:
      return variant == 3 ? kTrackHalfWidth : 1.4;
    case ObstacleType::station:
      return 2.4;
    case ObstacleType::ghoul:
      return 0.7;
  }
  return 1.0;
}

glm::dvec3 forwardOf(double heading) {
  return {-std::sin(heading), 0.0, -std::cos(heading)};
}
glm::dvec3 leftOf(double heading) {
  return {-std::cos(heading), 0.0, std::sin(heading)};
}

}  // namespace

CourseLayout::CourseLayout() {
  glm::dvec3 position(0.0, 0.0, 70.0);
  double heading = 0.0, s = 0.0;
  for (const SegmentPlan& plan : kLap) {
    CourseSegment seg;
    seg.kind = plan.kind;
    seg.floor = plan.floor;
    seg.ceiling = plan.ceiling;
    seg.start = s;
    seg.startPosition = position;
    seg.startHeading = heading;
    if (plan.turn != 0.0) {
      seg.radius = plan.kind == SegmentKind::smallCurve ? kSmallRadius : kLargeRadius;
      seg.turn = plan.turn;
      seg.length = seg.radius * kPiHalf;
    } else {
      seg.length = plan.length;
    }
    segments.push_back(seg);
    s += seg.length;
    heading = seg.startHeading + seg.turn * kPiHalf;
    if (seg.turn != 0.0) {
      glm::dvec3 centre = seg.startPosition + seg.turn * seg.radius * leftOf(seg.startHeading);
      position = centre - seg.turn * seg.radius * leftOf(heading);
    } else {
      position = seg.startPosition + seg.length * forwardOf(heading);
    }
  }
  obstacles.assign(std::begin(kObstacles), std::end(kObstacles));
  startS = segments[0].startPosition.z - kStartZ;
  gateS = segments[0].startPosition.z - 2.375;
}

double CourseLayout::length() const {
  return segments.back().start + segments.back().length;
}

const CourseSegment& CourseLayout::segmentAt(double s) const {
  double total = length();
  s = std::fmod(std::fmod(s, total) + total, total);
  for (size_t i = segments.size(); i-- > 0;)
    if (s >= segments[i].start) return segments[i];
  return segments[0];
}

CoursePose CourseLayout::poseAt(double s) const {
  double total = length();
  s = std::fmod(std::fmod(s, total) + total, total);
  const CourseSegment& seg = segmentAt(s);
  double d = s - seg.start;
  CoursePose pose;
  if (seg.turn == 0.0) {
    pose.heading = seg.startHeading;
    pose.position = seg.startPosition + d * forwardOf(seg.startHeading);
  } else {
    glm::dvec3 centre = seg.startPosition + seg.turn * seg.radius * leftOf(seg.startHeading);
    pose.heading = seg.startHeading + seg.turn * d / seg.radius;
    pose.position = centre - seg.turn * seg.radius * leftOf(pose.heading);
  }
  pose.forward = forwardOf(pose.heading);
  pose.left = leftOf(pose.heading);
  return pose;
}

bool CourseLayout::hasSurfaceAt(double s, bool ceiling) const {
  const CourseSegment& seg = segmentAt(s);
  return ceiling ? seg.ceiling : seg.floor;
}

glm::dmat4 CourseLayout::placement(double s, double lateral, bool ceiling, double spin) const {
  CoursePose pose = poseAt(s);
  glm::dmat4 m = glm::translate(glm::dmat4(1.0), pose.position + lateral * pose.left);
  m = glm::rotate(m, pose.heading, glm::dvec3(0.0, 1.0, 0.0));
  if (ceiling)
    m = glm::scale(glm::translate(m, glm::dvec3(0.0, kCeilingHeight, 0.0)), glm::dvec3(1.0, -1.0, 1.0));
  return glm::rotate(m, spin, glm::dvec3(0.0, 1.0, 0.0));
}

bool CourseLayout::driverOnCeiling(double s) const {
  double total = length();
  s = std::fmod(std::fmod(s, total) + total, total);
  // Up in the first transition, down in the next; up again before the barrel wall, down before the start.
  bool up = false;
  int transitions = 0;
  for (const CourseSegment& seg : segments) {
    if (seg.kind != SegmentKind::transition) continue;
    ++transitions;
    if (s < seg.start + kFlipLead) break;
    up = transitions == 1 || transitions == 4;
  }
  return up;
}

double CourseLayout::driverLateral(double s) const {
  double total = length(), lateral = 0.0;
  for (const ObstaclePlacement& o : obstacles) {
    double d = std::abs(std::remainder(s - o.s, total));
    if (d >= kSwervePlateau + kSwerveRamp || o.ceiling != driverOnCeiling(o.s)) continue;
    double hw = halfWidth(o.type, o.variant);
    double target = o.lateral >= 0.0 ? o.lateral - hw - kDriverClearance : o.lateral + hw + kDriverClearance;
    double weight =
        d <= kSwervePlateau ? 1.0 : 0.5 + 0.5 * std::cos(kPiHalf * 2.0 * (d - kSwervePlateau) / kSwerveRamp);
    lateral += weight * target;
  }
  return std::clamp(lateral, -kTrackHalfWidth + 1.0, kTrackHalfWidth - 1.0);
}

double CourseLayout::vPerUnit() const {
  double repeats = std::round(length() / (2.0 * kTrackHalfWidth));
  return repeats / length();
}
