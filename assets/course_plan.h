// A lap as a plan: the chain of segments from the start straight round to it again, which driving surfaces
// each has, where the reference driver flips, and where the obstacles stand. The shipped course is one plan
// (classicCoursePlan); every other course is made from a seed (course_generator). Everything a course's
// files hold follows from its plan.
#pragma once

#include <vector>

enum class SegmentKind { straight, smallCurve, largeCurve, transition };

constexpr double kTrackHalfWidth = 5.0;  // driving deck, edge to centre

constexpr double kLargeCurveRadius = 130.0;  // above the 115 that full speed can still turn
constexpr double kSmallCurveRadius = 50.0;   // taken at about three quarters of full speed on the racing line

struct SegmentPlan {
  SegmentKind kind = SegmentKind::straight;
  double length = 0.0;  // straights and transitions; a curve is always a quarter turn
  double turn = 0.0;    // curves: +1 left, -1 right
  bool floor = true;    // the segment has a floor surface
  bool ceiling = true;  // the segment has a ceiling surface
  bool flip = false;    // transitions: the reference driver changes surface here
};

enum class ObstacleType { barrels, station, ghoul };

// Barrel cluster variant that stands across the whole road: a wall only a flip gets past.
constexpr int kBarrelWall = 3;

struct ObstaclePlacement {
  ObstacleType type = ObstacleType::barrels;
  double s = 0.0;        // arc length from the beginning of the start straight
  double lateral = 0.0;  // positive to the left of the direction of travel
  bool ceiling = false;  // hangs upside down from the ceiling
  double spin = 0.0;     // radians about the surface normal
  int variant = 0;
};

struct CoursePlan {
  std::vector<SegmentPlan> segments;  // the first is the open start straight
  std::vector<ObstaclePlacement> obstacles;
};

// The course the game ships.
CoursePlan classicCoursePlan();

// Half the width an obstacle blocks across the road.
double obstacleHalfWidth(ObstacleType type, int variant);
