// What makes a lap raceable, measured on its layout: it closes on itself, never comes near itself, has the
// right length, both curve radii and enough flips that a gap or a wall forces.
#pragma once

#include "assets/course_layout.h"

constexpr double kShortestLap = 1200.0;
constexpr double kLongestLap = 3000.0;
// Two parts of the lap that are not neighbours keep at least a deck width (10) between their slabs, whose
// edges (pillars, gate posts included) reach 5.9 from the centre line.
constexpr double kClosestCentreLines = 22.0;
// Along the lap, nearer than this is neighbours: even round a small curve they stand apart as far as the
// arc between them is long, near enough.
constexpr double kNeighbourArc = 30.0;
constexpr int kFewestForcedFlips = 2;

struct CourseCheck {
  bool closed = false;           // ends where it starts, heading the same way
  double closestApproach = 0.0;  // of the centre line to itself, between parts that are not neighbours
  double length = 0.0;
  bool bothRadii = false;
  int forcedFlips = 0;  // flips the driver must make: the surface it leaves has a gap or a wall ahead

  bool passes() const;
};

CourseCheck checkCourse(const CourseLayout& layout);
