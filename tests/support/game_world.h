// The world the game-logic tests drive in: the real 21-node course built without GL from the small models
// of tests/fixtures/game (see generate.py there for the map), the real sound engine on OpenAL Soft's
// null driver, and the injected clock and keys of the GLFW layer. Built once per test program and kept
// reachable for the whole run, as the game keeps its world.
#pragma once

#include <AL/al.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "audio/sound_engine.h"
#include "game/frame_clock.h"
#include "game/player_vehicle.h"
#include "platform/config.h"
#include "platform/glfw2/glfw2.h"
#include "scene/camera.h"
#include "scene/course_assembly.h"
#include "scene/light.h"
#include "scene/scene.h"
#include "scene/scene_node.h"

namespace game_world {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr double kFrame = 1.0 / 63.291;  // a frame of step 1, near enough

// Node positions in the scooter's group and in the scene's drawing order.
enum VehicleNode { kWheels = 0, kBody = 1, kRider = 2, kSkybox = 3, kFirstNumberWheel = 4, kSprite = 10 };
enum SceneSign { kLapSign = 0, kRecordSign = 1 };

// Where the fixture world keeps its features (world coordinates, see tests/fixtures/game/generate.py).
constexpr float kFloorY = -2.2f;
constexpr float kCeilingY = 2.2f;
constexpr float kWheelRadius = 0.34f;
constexpr float kGateX = -100.0f;  // the gate plane stands across world z = -9.99
constexpr float kGateZ = -9.99f;
constexpr float kBoomX = 10.0f;  // an obstacle box from world z -40 to -42
constexpr float kGapX = 130.0f;  // the floor breaks off between world z -20 and -30
constexpr float kPlateX = 300.0f;
constexpr float kVoidX = -300.0f;  // nothing at all: a fall from here ends in the scream

inline std::string fixtureModels() {
  return std::string(HQ_FIXTURE_DIR) + "/game/";
}
inline std::string shippedSounds() {
  return std::string(HQ_SOURCE_DIR) + "/data/Harrowquill2/sounds/";
}

inline Config freshConfig() {
  Config cfg;
  cfg.modelFolder = fixtureModels();
  cfg.soundFolder = shippedSounds();
  return cfg;
}

struct World {
  Scene* scene = nullptr;
  PlayerVehicle* vehicle = nullptr;
  FrameClock clock;
};

inline World& world() {
  static World* w = [] {
    setenv("ALSOFT_DRIVERS", "null", 0);  // sound plays to nowhere, but every handle is real
    config() = freshConfig();
    auto* built = new World();
    built->scene = buildCourseScene(CourseTextures{}, kWidth, kHeight);
    built->vehicle = static_cast<PlayerVehicle*>(built->scene->group("rollerman"));
    return built;
  }();
  return *w;
}

inline PlayerVehicle& vehicle() {
  return *world().vehicle;
}
inline Scene& scene() {
  return *world().scene;
}
inline FrameClock& raceClock() {
  return world().clock;
}
inline SceneNode& node(int position) {
  return *vehicle().nodes[static_cast<size_t>(position)];
}
inline SceneNode& sign(SceneSign which) {
  return *scene().nodes[static_cast<size_t>(which)];
}

// Back to the state start-up leaves: fresh switches, a new race at clock 0, nothing injected but the clock.
inline void resetWorld() {
  World& w = world();
  config() = freshConfig();
  glfw2::stopInjecting();
  glfw2::injectTime(0);
  glfw2::injectedInput().active = true;  // keys and mouse from the test only, all released
  w.vehicle->reset();
  w.vehicle->music->setVolume(0.4f);
  w.clock = FrameClock{};
  w.scene->between.settle(*w.scene);
}

// Moves the whole scooter and the camera along the world axes, as if it had been driven there.
inline void moveScooter(float dx, float dy, float dz) {
  for (SceneNode* n : vehicle().nodes) n->translateGlobal(dx, dy, dz);
  vehicle().camera->translateGlobal(dx, dy, dz);
}

inline glm::vec3 position(const SceneNode& n) {
  return glm::vec3(n.model[3]);
}
// The camera matrix is kept transposed; its placement is the transpose.
inline glm::mat4 cameraPlacement() {
  return glm::transpose(*vehicle().camera->matrix);
}
inline glm::vec3 cameraPosition() {
  return glm::vec3(cameraPlacement()[3]);
}
inline glm::vec3 cameraForward() {
  return -glm::vec3(cameraPlacement()[2]);
}

inline void press(int key) {
  glfw2::injectKey(key, true);
}
inline void release(int key) {
  glfw2::injectKey(key, false);
}

// One run of Scene::update at clock t; returns what it printed.
inline std::string frameAt(double t) {
  glfw2::injectTime(t);
  testing::internal::CaptureStdout();
  scene().update(raceClock(), kWidth, kHeight);
  return testing::internal::GetCapturedStdout();
}

// Releases a key pressed in an earlier frame: one frame held, one frame released; returns the output.
inline std::string tapKey(int key, double& t) {
  press(key);
  std::string out = frameAt(t += kFrame);
  release(key);
  return out + frameAt(t += kFrame);
}

// Calls the driving operations directly, as a race frame would, with the step fixed.
inline void vehicleFrames(int count, float step, bool accelerate = false) {
  for (int i = 0; i < count; ++i) {
    vehicle().step = step;
    if (accelerate) vehicle().accelerate();
    vehicle().update();
  }
}

// The sound file a handle plays, by the buffer its source holds; empty for a silent handle.
inline std::string soundFile(const Sound& sound) {
  SoundEngine* engine = vehicle().soundEngine;
  if (!engine || sound.source == 0) return "";
  ALint buffer = 0;
  alGetSourcei(sound.source, AL_BUFFER, &buffer);
  for (const auto& entry : engine->buffers)
    if (static_cast<ALint>(entry.second) == buffer) return entry.first.substr(shippedSounds().size());
  return "";
}

// How many handles the engine has given out so far; with soundsPlayedSince, the one-shots of a stretch.
inline size_t soundMark() {
  return vehicle().soundEngine ? vehicle().soundEngine->sounds.size() : 0;
}
inline std::vector<std::string> soundsPlayedSince(size_t mark) {
  std::vector<std::string> files;
  SoundEngine* engine = vehicle().soundEngine;
  if (!engine) return files;
  for (size_t i = mark; i < engine->sounds.size(); ++i) files.push_back(soundFile(engine->sounds[i]));
  return files;
}

// A folder tree of its own, entered as the game's working folder (bin/ beside Harrowquill2/), so that
// record tests never touch the real data folder. Left and removed when the object goes.
class ScratchTree {
 public:
  ScratchTree() {
    char name[] = "/tmp/hq-gamelogic-XXXXXX";
    root_ = mkdtemp(name);
    std::filesystem::create_directories(root_ / "bin");
    std::filesystem::create_directories(root_ / "Harrowquill2");
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(root_ / "bin");
  }
  ~ScratchTree() {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  std::filesystem::path dataFolder() const { return root_ / "Harrowquill2"; }
  std::filesystem::path recordPath() const { return dataFolder() / "record.txt"; }

 private:
  std::filesystem::path root_;
  std::filesystem::path previous_;
};

}  // namespace game_world
