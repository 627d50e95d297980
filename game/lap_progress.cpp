#include "game/lap_progress.h"

#include <cmath>
#include <limits>

#include "assets/mesh.h"
#include "scene/group.h"
#include "scene/scene_node.h"

namespace {

constexpr float kHalfTurn = 3.14159265f;
constexpr float kFullTurn = 2 * kHalfTurn;
// Closer to the middle than this, the bearing says nothing; no course passes there.
constexpr float kNearMiddle = 1e-3f;

}  // namespace

void LapProgress::startAt(const glm::vec2& floorMiddle, const glm::vec3& position) {
  middle = floorMiddle;
  started = true;
  restart(position);
}

void LapProgress::restart(const glm::vec3& position) {
  glm::vec2 offset = glm::vec2(position.x, position.z) - middle;
  bearing = std::atan2(offset.y, offset.x);
  turned = 0;
}

void LapProgress::follow(const glm::vec3& position) {
  glm::vec2 offset = glm::vec2(position.x, position.z) - middle;
  if (glm::length(offset) < kNearMiddle) return;
  // Angles grow from +x towards +z: clockwise seen from above, as the course runs. A frame never moves
  // the scooter half way round, so the shorter way between two bearings is the way it went.
  float now = std::atan2(offset.y, offset.x);
  turned += std::remainder(now - bearing, kFullTurn);
  bearing = now;
}

bool LapProgress::lapDriven() const {
  return turned > kHalfTurn;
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
