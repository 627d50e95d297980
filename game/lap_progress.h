// How far the scooter has gone round the course since the race started or since its last counted pass
// through the finish gate.
#pragma once

#include <glm/glm.hpp>
#include <vector>

struct CourseLayout;

// Progress is measured along the course's own centre line: the scooter is where the nearest point of the
// line is, and a lap is the line's whole length driven the way the course runs. Driving back undoes what
// driving forward gained, so a scooter that turns round at the gate never completes a lap however often it
// crosses it. Only the ground plane counts: the flip and the ceiling change nothing. Parts of a lap that
// are not neighbours stand far apart, so the nearest point never jumps to another part.
struct LapProgress {
  // Counting starts here, on the course the line belongs to (the shipped course's when none is given).
  void startAt(const glm::vec3& position);
  // Counting starts again from position, after a counted pass.
  void restart(const glm::vec3& position);
  // Every race frame, with the axle's position.
  void follow(const glm::vec3& position);
  // More than half the lap since counting started. The gate stands in one place, so a scooter back in it
  // has driven a whole number of laps: half a lap leaves room for where in the gate it is.
  bool lapDriven() const;
  // Arc length of the line's point nearest to position (world x, z), from the line's first point.
  float along(const glm::vec3& position) const;
  float lapLength() const;

  std::vector<glm::vec2> line;  // world (x, z) of the centre line, kLineSpacing apart round the lap
  float at = 0.0f;              // arc length where the scooter was last seen
  float driven = 0.0f;          // units since counting started, positive the way the course runs
  bool started = false;         // false until the first race frame after start-up or a new race
};

// The centre line of a laid-out course, as LapProgress measures along it.
std::vector<glm::vec2> centreLineOf(const CourseLayout& layout);
