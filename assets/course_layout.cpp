/*
 * Lays the segments of a plan end to end and answers questions about any distance along the lap.
 * The constructor walks the plan once, handing each segment's end position and heading to the
 * next; the const queries then find a segment and work from its stored start. Heading 0 runs along
 * -z and grows to the left. The plan must hold at least one segment, since the constructor reads
 * the first.
 */
#include "assets/course_layout.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace {

constexpr double kPiHalf = 1.57079632679489661923;

// The driver's line: how far to the side of an obstacle it keeps, and how gently it swerves.
constexpr double kDriverClearance = 1.2;
constexpr double kSwervePlateau = 6.0;
constexpr double kSwerveRamp = 30.0;

const glm::dvec3 kStraightStart(0.0, 0.0, 70.0);

glm::dvec3 forwardOf(double heading) {
  return {-std::sin(heading), 0.0, -std::cos(heading)};
}
glm::dvec3 leftOf(double heading) {
  return {-std::cos(heading), 0.0, std::sin(heading)};
}

// Where a segment leaves the centre line.
glm::dvec3 endOf(const CourseSegment& seg, double heading) {
  // A curve's centre lies one radius to the inner side of its start. A left turn of radius R from
  // (0, 0, 70) at heading 0 has its centre at (-R, 0, 70) and ends at (-R, 0, 70 - R).
  if (seg.turn == 0.0) return seg.startPosition + seg.length * forwardOf(heading);
  glm::dvec3 centre = seg.startPosition + seg.turn * seg.radius * leftOf(seg.startHeading);
  return centre - seg.turn * seg.radius * leftOf(heading);
}

}  // namespace

CourseLayout::CourseLayout(const CoursePlan& plan) {
  glm::dvec3 position = kStraightStart;
  double heading = 0.0, s = 0.0;
  for (const SegmentPlan& part : plan.segments) {
    CourseSegment seg;
    seg.kind = part.kind;
    seg.floor = part.floor;
    seg.ceiling = part.ceiling;
    seg.flip = part.flip;
    seg.start = s;
    seg.startPosition = position;
    seg.startHeading = heading;
    // Each curve is a quarter circle, so its length follows from the radius and the plan's own
    // length is ignored. turn has to be 1 or -1, because it also scales the radius when the centre
    // is found.
    if (part.turn != 0.0) {
      seg.radius = part.kind == SegmentKind::smallCurve ? kSmallCurveRadius : kLargeCurveRadius;
      seg.turn = part.turn;
      seg.length = seg.radius * kPiHalf;
    } else {
      seg.length = part.length;
    }
    segments.push_back(seg);
    s += seg.length;
    heading = seg.startHeading + seg.turn * kPiHalf;
    position = endOf(seg, heading);
  }
  obstacles = plan.obstacles;
  // The first segment runs along -z from z = 70, so a distance is 70 minus z: the gate at z 2.375
  // lies at 67.625. This holds only while the first segment is a straight that reaches that far.
  startS = segments[0].startPosition.z - kStartZ;
  gateS = segments[0].startPosition.z - 2.375;
}

double CourseLayout::length() const {
  return segments.back().start + segments.back().length;
}

// Not wrapped, unlike poseAt(length()), which returns the start of the lap; comparing this with
// the start shows whether the course closes.
glm::dvec3 CourseLayout::endPosition() const {
  return endOf(segments.back(), endHeading());
}

double CourseLayout::endHeading() const {
  return segments.back().startHeading + segments.back().turn * kPiHalf;
}

const CourseSegment& CourseLayout::segmentAt(double s) const {
  double total = length();
  // The inner fmod keeps the sign of s, so total is added and the result reduced again: on a lap
  // of 1500, -10 becomes 1490 and 1500 becomes 0.
  s = std::fmod(std::fmod(s, total) + total, total);
  // The last segment starting at or before s.
  auto after = std::upper_bound(segments.begin(), segments.end(), s,
                                [](double at, const CourseSegment& seg) { return at < seg.start; });
  return after == segments.begin() ? segments[0] : *(after - 1);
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
  // The calls apply to a model in reverse order: spin about its own axis, mirror to the ceiling,
  // turn to the road's heading, then move into place.
  glm::dmat4 m = glm::translate(glm::dmat4(1.0), pose.position + lateral * pose.left);
  m = glm::rotate(m, pose.heading, glm::dvec3(0.0, 1.0, 0.0));
  if (ceiling)
    m = glm::scale(glm::translate(m, glm::dvec3(0.0, kCeilingHeight, 0.0)), glm::dvec3(1.0, -1.0, 1.0));
  return glm::rotate(m, spin, glm::dvec3(0.0, 1.0, 0.0));
}

bool CourseLayout::driverOnCeiling(double s) const {
  double total = length();
  s = std::fmod(std::fmod(s, total) + total, total);
  // Every lap starts on the floor; each flipping transition passed changes the surface.
  bool up = false;
  for (const CourseSegment& seg : segments) {
    // The change counts from kFlipLead past the start of the flipping segment. Stopping here
    // relies on segments being in order of start.
    if (s < seg.start + kFlipLead) break;
    if (seg.flip) up = !up;
  }
  return up;
}

double CourseLayout::driverLateral(double s) const {
  double total = length(), lateral = 0.0;
  for (const ObstaclePlacement& o : obstacles) {
    // remainder gives the shorter way round the lap: on a lap of 1500, 5 and 1495 are 10 apart.
    double d = std::abs(std::remainder(s - o.s, total));
    if (d >= kSwervePlateau + kSwerveRamp || o.ceiling != driverOnCeiling(o.s)) continue;
    double hw = obstacleHalfWidth(o.type, o.variant);
    // Passes on the side towards the middle: an obstacle at 2 with half width 1 gives 2 - 1 - 1.2
    // = -0.2. Swerves that overlap add up, hence the clamp at the end.
    double target = o.lateral >= 0.0 ? o.lateral - hw - kDriverClearance : o.lateral + hw + kDriverClearance;
    double weight =
        d <= kSwervePlateau ? 1.0 : 0.5 + 0.5 * std::cos(kPiHalf * 2.0 * (d - kSwervePlateau) / kSwerveRamp);
    lateral += weight * target;
  }
  return std::clamp(lateral, -kTrackHalfWidth + 1.0, kTrackHalfWidth - 1.0);
}

double CourseLayout::vPerUnit() const {
  // A whole number of repeats makes the texture meet itself at the lap's seam: with a road 10
  // wide, 1504 units get 150 repeats.
  double repeats = std::round(length() / (2.0 * kTrackHalfWidth));
  return repeats / length();
}
