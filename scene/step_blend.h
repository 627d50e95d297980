// The world moves in fixed steps of game time, but frames come at whatever rate the machine or the
// display gives. A frame draws the moving parts of the scene part of the way between the last two steps,
// so motion stays smooth at any rate. The scene always holds the last step's pose: the blended one is put
// in for drawing only and taken out again, so drawing never changes the simulation.
#pragma once

#include <glm/glm.hpp>
#include <utility>
#include <vector>

#include "scene/matrix.h"

struct Scene;
struct SceneNode;

struct StepBlend {
  // Before a step: the pose it starts from becomes the one the blend starts from.
  void keepPrevious(const Scene& scene);
  // After a jump (a new race, the free camera): the next frames draw the scene as it stands.
  void settle(const Scene& scene);
  // The node is drawn where `carrier` is blended to, keeping the place it has on it at the last step.
  // For parts that turn by a lot in one step, such as the spinning wheels or the number wheels: a
  // blend of their own would cut across the turn and shrink them.
  void carry(const SceneNode* node, const SceneNode* carrier);

  // For drawing: puts the blended pose into the scene. Every show is followed by a hide.
  void show(Scene& scene);
  // Puts the simulated pose back, exactly as it was.
  void hide(Scene& scene);

  float fraction = 1.0f;  // how far from the previous step to the last one the frame is drawn: 0 to 1

 private:
  struct Pose {
    std::vector<Matrix4> nodes;
    Matrix4 camera = Matrix4(1.0f);
    std::vector<glm::vec4> lights;
  };
  static Pose poseOf(const Scene& scene);
  static void put(const Pose& pose, Scene& scene);
  Pose blended(const Scene& scene) const;

  Pose previous_;
  Pose simulated_;
  bool shown_ = false;
  std::vector<std::pair<const SceneNode*, const SceneNode*>> carried_;
};
