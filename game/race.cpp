#include "game/race.h"

#include <cstdio>
#include <string>

#include "audio/sound.h"
#include "game/frame_clock.h"
#include "game/ghost.h"
#include "game/ghost_file.h"
#include "game/player_vehicle.h"
#include "game/record_file.h"
#include "platform/config.h"
#include "platform/glfw2/glfw2.h"
#include "scene/camera.h"
#include "scene/scene.h"
#include "scene/scene_node.h"

namespace {

constexpr float kLapSignSeconds = 3.0f;

PlayerVehicle& vehicleOf(Scene& scene) {
  return *static_cast<PlayerVehicle*>(scene.group("rollerman"));
}
SceneNode& lapSign(Scene& scene) {
  return *scene.nodes[0];
}
SceneNode& recordSign(Scene& scene) {
  return *scene.nodes[1];
}

// A sign is shown 4 units up and 10 ahead in the camera's view, or hidden 3 units behind the camera.
void placeSign(SceneNode& sign, const Camera& camera, bool shown) {
  sign.setMatrix(glm::transpose(*camera.matrix));
  if (shown)
    sign.translate(0, 4, -10);
  else
    sign.translate(0, 0, 3);
}

// The wheels' origin: the spin turns about it and the flip rolls about it, so neither moves it sideways.
glm::vec3 axleOf(const PlayerVehicle& vehicle) {
  return glm::vec3(vehicle.nodes[0]->model[3]);
}

void followLap(LapProgress& lap, const PlayerVehicle& vehicle) {
  if (lap.started)
    lap.follow(axleOf(vehicle));
  else
    lap.startAt(vehicle.floor ? floorMiddle(*vehicle.floor) : glm::vec2(0.0f), axleOf(vehicle));
}

void printTime(const char* label, const RaceTime& time) {
  std::printf("%s%d:%d:%d\n", label, time.minutes, time.seconds, time.hundredths);
}

// Compares the total time with the stored record and keeps the better one, with its ghost. False when
// the file is missing.
bool keepRecord(FrameClock& clock, const PlayerVehicle& vehicle, float t, const RaceTime& total) {
  // Each course keeps its own record and ghost; the shipped course's are kRecordPath and kGhostPath.
  const char* recordPath = config().recordPath.c_str();
  RaceTime stored;
  if (!readRecordFile(recordPath, stored)) {
    std::printf("Error opening file %s\n", recordPath);
    return false;
  }
  float old = stored.totalSeconds();
  if (old > 0) printTime("old record: ", stored);
  // A stored time of zero or less is no record at all: it could never be beaten.
  if (t < old || old <= 0) {
    clock.newRecord = true;
    std::string error;
    if (writeRecordFile(recordPath, total, error)) {
      if (clock.ghost) clock.ghost->keepRun(t, vehicle, config().ghostPath.c_str());
      std::printf("NEW RECORD! Time has been saved to 'record.txt'");
    } else {
      std::printf("The new record could not be saved: %s is unchanged (%s)\n", recordPath, error.c_str());
    }
  }
  return true;
}

}  // namespace

bool checkFinish(FrameClock& clock, Scene& scene) {
  PlayerVehicle& vehicle = vehicleOf(scene);
  followLap(clock.lapProgress, vehicle);
  // Turning round at the gate and crossing it again is no lap: a pass counts only after one.
  if (clock.lapSignTimer != 0 || !clock.lapProgress.lapDriven()) return true;
  Group* gate = scene.group("finish");
  if (!gate || !gate->collidesWith(&vehicle)) return true;
  clock.lapProgress.restart(axleOf(vehicle));
  const float t = clock.raceTime();
  RaceTime time = splitRaceTime(t);
  if (clock.laps < 1) {
    printTime("Lap Time: ", time);
    clock.laps += 1;
    clock.lapSignShown = true;
    return true;
  }
  printTime("Total time: ", time);
  clock.finished = true;
  vehicle.engineSound->setIsPaused(true);
  vehicle.brakeSound->setIsPaused(true);
  vehicle.playSound(kFinishSound, false, false);
  return keepRecord(clock, vehicle, t, time);
}

void placeSigns(FrameClock& clock, Scene& scene) {
  placeSign(lapSign(scene), *scene.camera, clock.lapSignShown);
  if (clock.lapSignShown) {
    clock.lapSignTimer += kStepSeconds;
    if (clock.lapSignTimer > kLapSignSeconds) {
      clock.lapSignShown = false;
      clock.lapSignTimer = 0;
    }
  }
  placeSign(recordSign(scene), *scene.camera, false);
}

void showFinishedRace(FrameClock& clock, Scene& scene) {
  Camera& camera = *scene.camera;
  camera.translate(0, 0, -2);
  camera.rotate(1, 0, 1, 0);
  camera.translate(0, 0, 2);
  placeSign(lapSign(scene), camera, false);
  placeSign(recordSign(scene), camera, clock.newRecord);
}

void startNewRace(FrameClock& clock, Scene& scene) {
  std::printf("\n---NEW RACE---\n");
  vehicleOf(scene).reset();
  glfw2::glfwSetTime(0);
  clock.lapSignShown = false;
  clock.finished = false;
  clock.newRecord = false;
  clock.laps = 0;
  clock.lastTime = 0;
  clock.lapSignTimer = 0;
  clock.pendingTime = 0;
  clock.raceSteps = 0;
  clock.lapProgress.started = false;  // the course's line stays
  if (clock.ghost) clock.ghost->restart();
  scene.between.settle(scene);
}
