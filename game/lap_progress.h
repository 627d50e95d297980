// How far the scooter has gone round the course since the race started or since its last counted pass
// through the finish gate.
#pragma once

#include <glm/glm.hpp>

struct Group;

// The course is a loop round the middle of its floor, so a lap turns the scooter's bearing, seen from
// that middle, once round: clockwise seen from above, the way the course runs. Driving back undoes what
// driving forward turned, so a scooter that turns round at the gate never completes a lap however often
// it crosses it. Only the ground plane counts: the flip and the ceiling change nothing.
struct LapProgress {
  // Counting starts here: middle is the floor's, on the ground plane (world x, z); position is the axle's.
  void startAt(const glm::vec2& floorMiddle, const glm::vec3& position);
  // Counting starts again from position, after a counted pass.
  void restart(const glm::vec3& position);
  // Every race frame, with the axle's position.
  void follow(const glm::vec3& position);
  // More than half way round since counting started. The gate stands in one place, so a scooter back
  // in it has gone round a whole number of times: half a turn leaves room for where in the gate it is.
  bool lapDriven() const;

  glm::vec2 middle = glm::vec2(0.0f);
  float bearing = 0.0f;  // radians, of the axle seen from the middle
  float turned = 0.0f;   // radians since counting started, positive the way the course runs
  bool started = false;  // false until the first race frame after start-up or a new race
};

// The middle of the floor's extent on the ground plane (world x, z), where every node stands now.
glm::vec2 floorMiddle(const Group& floor);
