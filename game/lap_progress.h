// How far the scooter has gone round the course since the race started or since its last counted pass
// through the finish gate.
#pragma once

#include <glm/glm.hpp>
#include <vector>

struct CourseLayout;
struct Group;

// A made course knows its centre line, and progress is measured along it: the scooter is where the nearest
// point of the line is, and a lap is the line's whole length. Parts of such a lap that are not neighbours
// stand far apart, so the nearest point never jumps to another part. A course from a model folder alone
// has no line; it is a loop round the middle of its floor, and a lap turns the scooter's bearing, seen
// from that middle, once round, clockwise seen from above. Either way, driving back undoes what driving
// forward gained, so a scooter that turns round at the gate never completes a lap however often it
// crosses it; and only the ground plane counts: the flip and the ceiling change nothing.
struct LapProgress {
  // Counting starts here: middle is the floor's, on the ground plane (world x, z), used when there is no
  // line; position is the axle's.
  void startAt(const glm::vec2& floorMiddle, const glm::vec3& position);
  // Counting starts again from position, after a counted pass.
  void restart(const glm::vec3& position);
  // Every race frame, with the axle's position.
  void follow(const glm::vec3& position);
  // More than half the lap since counting started. The gate stands in one place, so a scooter back in it
  // has driven a whole number of laps: half a lap leaves room for where in the gate it is.
  bool lapDriven() const;
  // Where in the lap position is: the arc length of the line's nearest point from its first point, or
  // without a line the bearing from the middle in radians.
  float along(const glm::vec3& position) const;
  // The whole lap in the units of along.
  float lapLength() const;

  std::vector<glm::vec2> line;  // world (x, z) of the centre line, kLineSpacing apart; empty: none known
  glm::vec2 middle = glm::vec2(0.0f);
  float at = 0.0f;       // where in the lap the scooter was last seen
  float driven = 0.0f;   // since counting started, positive the way the course runs
  bool started = false;  // false until the first race frame after start-up or a new race
};

// The centre line of a laid-out course, as LapProgress measures along it.
std::vector<glm::vec2> centreLineOf(const CourseLayout& layout);

// The middle of the floor's extent on the ground plane (world x, z), where every node stands now.
glm::vec2 floorMiddle(const Group& floor);
