/*
 * Converts between node matrices and compact poses, and looks up a run's pose at a given time by
 * blending the two samples around it.
 */
#include "game/ghost_run.h"

#include <algorithm>
#include <cmath>

NodePose poseOfMatrix(const Matrix4& m) {
  NodePose pose;
  pose.position = glm::vec3(m[3]);
  pose.orientation = glm::normalize(glm::quat_cast(glm::mat3(m)));
  return pose;
}

Matrix4 matrixOfPose(const NodePose& pose) {
  Matrix4 m = glm::mat4_cast(pose.orientation);
  m[3] = glm::vec4(pose.position, 1.0f);
  return m;
}

GhostPose blendPoses(const GhostPose& a, const GhostPose& b, float fraction) {
  GhostPose blended;
  for (size_t n = 0; n < blended.size(); ++n) {
    blended[n].position = glm::mix(a[n].position, b[n].position, fraction);
    blended[n].orientation = glm::normalize(glm::slerp(a[n].orientation, b[n].orientation, fraction));
  }
  return blended;
}

float GhostRun::timeOf(size_t i) const {
  // The last sample is off the grid: with 61 samples at 30 per second and a total of 1.99, sample
  // 60 stands at 1.99, not 2.0.
  if (i + 1 >= samples.size()) return totalTime;
  return std::min(static_cast<float>(i) / samplesPerSecond, totalTime);
}

GhostPose GhostRun::poseAt(float t) const {
  if (samples.size() < 2 || !(t > 0.0f)) return samples.front();
  if (t >= totalTime) return samples.back();
  // Clamped before the conversion, so that no clock reading can index past the samples.
  const size_t last = samples.size() - 1;
  // At 30 samples per second, t = 0.05 gives 1.5, so samples 1 and 2 are blended halfway. Stopping
  // at last - 1 keeps i + 1 valid.
  const size_t i = static_cast<size_t>(std::min(t * samplesPerSecond, static_cast<float>(last - 1)));
  const float from = timeOf(i);
  const float span = timeOf(i + 1) - from;
  // Two samples at the same time would otherwise mean dividing by zero.
  if (!(span > 0.0f)) return samples[i + 1];
  return blendPoses(samples[i], samples[i + 1], std::clamp((t - from) / span, 0.0f, 1.0f));
}
