#include "game/lap_progress.h"

#include <cmath>
#include <limits>

#include "assets/course_layout.h"
#include "assets/mesh.h"
#include "scene/group.h"
#include "scene/scene_node.h"

namespace {

constexpr double kLineSpacing = 1.0;  // world units between the line's points
constexpr float kFullTurn = 6.28318531f;
// Closer to the middle than this, the bearing says nothing; no course passes there.
constexpr float kNearMiddle = 1e-3f;

}  // namespace

void LapProgress::startAt(const glm::vec2& floorMiddle, const glm::vec3& position) {
  middle = floorMiddle;
  started = true;
  restart(position);
}

void LapProgress::restart(const glm::vec3& position) {
  at = along(position);
  driven = 0;
}

void LapProgress::follow(const glm::vec3& position) {
  if (line.empty() && glm::length(glm::vec2(position.x, position.z) - middle) < kNearMiddle) return;
  // A frame never moves the scooter half a lap, so the shorter way between two points is the way it went.
  float now = along(position);
  driven += std::remainder(now - at, lapLength());
  at = now;
}

bool LapProgress::lapDriven() const {
  return driven > 0.5f * lapLength();
}

float LapProgress::lapLength() const {
  if (line.empty()) return kFullTurn;
  return static_cast<float>(line.size() * kLineSpacing);
}

float LapProgress::along(const glm::vec3& position) const {
  const glm::vec2 p(position.x, position.z);
  // Angles grow from +x towards +z: clockwise seen from above, as the course runs.
  if (line.empty()) return std::atan2(p.y - middle.y, p.x - middle.x);
  size_t nearest = 0;
  float best = std::numeric_limits<float>::max();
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

glm::vec2 floorMiddle(const Group& floor) {
  glm::vec2 low(std::numeric_limits<float>::max()), high(std::numeric_limits<float>::lowest());
  for (const SceneNode* node : floor.nodes) {
    if (!node->mesh) continue;
    const std::vector<float>& positions = node->mesh->positions;
    for (size_t i = 0; i + 3 < positions.size(); i += 4) {
      glm::vec4 p = node->model * glm::vec4(positions[i], positions[i + 1], positions[i + 2], 1.0f);
      low = glm::min(low, glm::vec2(p.x, p.z));
      high = glm::max(high, glm::vec2(p.x, p.z));
    }
  }
  if (low.x > high.x) return glm::vec2(0.0f);  // no floor at all
  return (low + high) * 0.5f;
}
