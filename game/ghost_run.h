// A recorded race: the scooter's pose at a fixed rate of race time, enough to draw its wheels, body and
// rider as they were, on either side of the course.
#pragma once

#include <array>
#include <cstddef>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "scene/matrix.h"

// The scooter's nodes a ghost shows: the first three of its group (wheels, body, rider). None of them is
// scaled, so a position and an orientation give back the node's whole matrix.
constexpr int kGhostNodes = 3;
constexpr float kGhostSamplesPerSecond = 30.0f;
// Bounds that keep a damaged or hostile ghost file from costing more than a long race would.
constexpr size_t kMaxGhostSamples = 120000;  // an hour and six minutes at 30 per second
constexpr float kMaxGhostSeconds = 3600.0f;

struct NodePose {
  glm::vec3 position = glm::vec3(0.0f);
  glm::quat orientation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);  // w first
};

using GhostPose = std::array<NodePose, kGhostNodes>;

// The pose of a node matrix made of a rotation and a translation.
NodePose poseOfMatrix(const Matrix4& m);
Matrix4 matrixOfPose(const NodePose& pose);
// Part of the way from a to b: positions along the line, orientations along the shorter arc.
GhostPose blendPoses(const GhostPose& a, const GhostPose& b, float fraction);

struct GhostRun {
  float samplesPerSecond = kGhostSamplesPerSecond;
  float totalTime = 0.0f;  // race clock at the finish, seconds
  // Sample i holds the pose at race time i / samplesPerSecond; the last one, at totalTime.
  std::vector<GhostPose> samples;

  // Race time of sample i.
  float timeOf(size_t i) const;
  // The pose at race time t, between the two samples around it; before the start the first sample,
  // after the finish the last. Needs at least one sample.
  GhostPose poseAt(float t) const;
};
