#include "scene/step_blend.h"

#include <algorithm>

#include "scene/camera.h"
#include "scene/light.h"
#include "scene/scene.h"
#include "scene/scene_node.h"

namespace {

// Element by element: two steps apart a part turns by a few degrees at most (the flip's five is the
// most), where this stays within a thousandth of a true turn. It also blends scales, which a split into
// turn and move could not do for the flat explosion sprite.
Matrix4 mix(const Matrix4& a, const Matrix4& b, float t) {
  return a + (b - a) * t;
}

size_t indexOf(const Scene& scene, const SceneNode* node) {
  return static_cast<size_t>(std::find(scene.nodes.begin(), scene.nodes.end(), node) - scene.nodes.begin());
}

}  // namespace

StepBlend::Pose StepBlend::poseOf(const Scene& scene) {
  Pose pose;
  pose.nodes.reserve(scene.nodes.size());
  for (const SceneNode* node : scene.nodes) pose.nodes.push_back(node->model);
  if (scene.camera) pose.camera = *scene.camera->matrix;
  for (const Light* light : scene.lights) pose.lights.push_back(*light->position);
  return pose;
}

// Only what is drawn: the collision models keep the simulated placement throughout.
void StepBlend::put(const Pose& pose, Scene& scene) {
  for (size_t n = 0; n < scene.nodes.size(); ++n) scene.nodes[n]->model = pose.nodes[n];
  if (scene.camera) *scene.camera->matrix = pose.camera;
  for (size_t n = 0; n < scene.lights.size(); ++n) *scene.lights[n]->position = pose.lights[n];
}

void StepBlend::keepPrevious(const Scene& scene) {
  previous_ = poseOf(scene);
}

void StepBlend::settle(const Scene& scene) {
  previous_ = poseOf(scene);
  fraction = 1.0f;
}

void StepBlend::carry(const SceneNode* node, const SceneNode* carrier) {
  carried_.emplace_back(node, carrier);
}

StepBlend::Pose StepBlend::blended(const Scene& scene) const {
  const float t = std::clamp(fraction, 0.0f, 1.0f);
  Pose pose = simulated_;
  for (size_t n = 0; n < pose.nodes.size(); ++n)
    pose.nodes[n] = mix(previous_.nodes[n], simulated_.nodes[n], t);
  pose.camera = mix(previous_.camera, simulated_.camera, t);
  for (size_t n = 0; n < pose.lights.size(); ++n)
    pose.lights[n] = previous_.lights[n] + (simulated_.lights[n] - previous_.lights[n]) * t;
  for (const auto& [node, carrier] : carried_) {
    const size_t i = indexOf(scene, node), c = indexOf(scene, carrier);
    if (i >= pose.nodes.size() || c >= pose.nodes.size()) continue;
    const Matrix4 onCarrier = glm::inverse(simulated_.nodes[c]) * simulated_.nodes[i];
    pose.nodes[i] = pose.nodes[c] * onCarrier;
  }
  return pose;
}

void StepBlend::show(Scene& scene) {
  simulated_ = poseOf(scene);
  shown_ = true;
  // Nothing to blend from: the first frame, or a scene that changed its parts since the last step.
  if (fraction >= 1.0f || previous_.nodes.size() != simulated_.nodes.size() ||
      previous_.lights.size() != simulated_.lights.size())
    return;
  put(blended(scene), scene);
}

void StepBlend::hide(Scene& scene) {
  if (!shown_) return;
  put(simulated_, scene);
  shown_ = false;
}
