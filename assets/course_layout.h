// A course plan laid out along its centre line, in model coordinates: the floor's driving surface at y = 0,
// the ceiling's at y = kCeilingHeight (the game lowers both by 2.2). The centre line starts where the start
// straight begins, at (0, 0, 70), and runs in the scooter's forward direction (-z at the start); arc
// length s measures along it. Positive lateral offsets lie to the left of the direction of travel.
#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "assets/course_plan.h"

constexpr double kCeilingHeight = 4.4;   // the flip lifts the wheels from one surface onto the other
constexpr double kCourseLowering = 2.2;  // the game's own lowering of floor and obstacles
constexpr double kStartZ = -2.5;         // the scooter's axle at the start, world z

struct CourseSegment {
  SegmentKind kind = SegmentKind::straight;
  double length = 0.0;  // along the centre line
  double radius = 0.0;  // curves only
  double turn = 0.0;    // curves only: +1 turns left, -1 right
  bool floor = true;    // the segment has a floor surface
  bool ceiling = true;  // the segment has a ceiling surface
  bool flip = false;    // transitions: the reference driver changes surface here
  double start = 0.0;   // arc length at its beginning
  glm::dvec3 startPosition{0.0};
  double startHeading = 0.0;  // radians; 0 faces -z, positive turns left
};

// Where the centre line is at some arc length, with its horizontal axes.
struct CoursePose {
  glm::dvec3 position{0.0};
  glm::dvec3 forward{0.0, 0.0, -1.0};
  glm::dvec3 left{-1.0, 0.0, 0.0};
  double heading = 0.0;
};

struct CourseLayout {
  explicit CourseLayout(const CoursePlan& plan);

  CoursePose poseAt(double s) const;  // s taken round the lap
  const CourseSegment& segmentAt(double s) const;
  double length() const;
  bool hasSurfaceAt(double s, bool ceiling) const;
  // Model-space placement of something standing at (s, lateral) on the floor, or hanging from the
  // ceiling (mirrored in height), facing the direction of travel.
  glm::dmat4 placement(double s, double lateral, bool ceiling, double spin = 0.0) const;
  // The surface the reference driver keeps to at s, and its lateral line round the obstacles.
  bool driverOnCeiling(double s) const;
  double driverLateral(double s) const;
  // Texture v per unit of arc length: about one repeat per track width, a whole number per lap.
  double vPerUnit() const;
  // Where the centre line ends after the last segment, and its heading there: the start again on a
  // closed lap.
  glm::dvec3 endPosition() const;
  double endHeading() const;

  std::vector<CourseSegment> segments;
  std::vector<ObstaclePlacement> obstacles;
  double startS = 0.0;  // the scooter's axle at the start
  double gateS = 0.0;   // middle of the finish sheet
};

// Where the reference driver starts its flip into a transition: a flip covers about 36 units at full speed.
constexpr double kFlipLead = 4.0;
