// The flat scene graph: every node in drawing order, the same nodes partitioned into named groups, the
// lights and the player's camera. Built once by course assembly; nothing is ever removed.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "scene/step_blend.h"

struct Camera;
struct FrameClock;
struct Group;
struct Light;
struct SceneNode;

struct Scene {
  // Appends node to the drawing order and to the group of that name, creating the group on first use:
  // a PlayerVehicle for exactly "rollerman", a plain Group for every other name.
  void addNode(SceneNode* node, const std::string& groupName);
  void addLight(Light* light);
  // The group stored under name; a name never added gets an empty entry and the result is null.
  Group* group(const std::string& name);
  // One step of game logic: frame time, keys and mouse, driving or the free camera, the race, the commands.
  void update(FrameClock& clock, int width, int height);

  Camera* camera = nullptr;  // not owned
  std::vector<SceneNode*> nodes;
  std::map<std::string, Group*> groups;  // owned
  std::vector<Light*> lights;            // not owned; the renderer reads them by position
  StepBlend between;                     // what a frame draws between the last two steps
};
