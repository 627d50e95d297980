#include "game/lap_progress.h"

#include <cmath>

#include "assets/course_layout.h"

namespace {

constexpr double kLineSpacing = 1.0;  // world units between the line's points

}  // namespace

void LapProgress::startAt(const glm::vec3& position) {
  if (line.empty()) line = centreLineOf(CourseLayout(classicCoursePlan()));
  started = true;
  restart(position);
}

void LapProgress::restart(const glm::vec3& position) {
  at = along(position);
  driven = 0;
}

void LapProgress::follow(const glm::vec3& position) {
  // A frame never moves the scooter half a lap, so the shorter way between two points is the way it went.
  float now = along(position);
  driven += std::remainder(now - at, lapLength());
  at = now;
}

bool LapProgress::lapDriven() const {
  return driven > 0.5f * lapLength();
}

float LapProgress::lapLength() const {
  return static_cast<float>(line.size() * kLineSpacing);
}

float LapProgress::along(const glm::vec3& position) const {
  const glm::vec2 p(position.x, position.z);
  size_t nearest = 0;
  float best = 1e30f;
  for (size_t i = 0; i < line.size(); ++i) {
    glm::vec2 d = line[i] - p;
    float squared = glm::dot(d, d);
    if (squared < best) {
      best = squared;
      nearest = i;
    }
  }
  return static_cast<float>(nearest * kLineSpacing);
}

std::vector<glm::vec2> centreLineOf(const CourseLayout& layout) {
  const int count = static_cast<int>(std::round(layout.length() / kLineSpacing));
  std::vector<glm::vec2> points;
  for (int i = 0; i < count; ++i) {
    glm::dvec3 p = layout.poseAt(layout.length() * i / count).position;
    points.emplace_back(static_cast<float>(p.x), static_cast<float>(p.z));
  }
  return points;
}
