/*
 * Registers nodes and lights, creating a group when its first node arrives.
 */
#include "scene/scene.h"

#include "game/player_vehicle.h"
#include "scene/group.h"

namespace {

constexpr const char* kVehicleGroupName = "rollerman";

}  // namespace

void Scene::addNode(SceneNode* node, const std::string& groupName) {
  // A new name starts null; the reference stores the created group in the map.
  Group*& entry = groups[groupName];
  if (!entry) entry = groupName == kVehicleGroupName ? new PlayerVehicle() : new Group();
  entry->add(node);
  nodes.push_back(node);
}

void Scene::addLight(Light* light) {
  lights.push_back(light);
}

Group* Scene::group(const std::string& name) {
  return groups[name];
}
