// The per-frame game logic: driving or the free camera, the race, and the command keys.
#include <GL/glew.h>

#include <cmath>
#include <cstdio>
#include <iostream>

#include "audio/sound.h"
#include "game/frame_clock.h"
#include "game/ghost.h"
#include "game/player_vehicle.h"
#include "game/race.h"
#include "platform/config.h"
#include "platform/glfw2/glfw2.h"
#include "scene/camera.h"
#include "scene/scene.h"

using namespace glfw2;

namespace {

constexpr float kStepsPerSecond = 63.291f;
constexpr float kFreeCameraMove = 0.08f;    // per frame, not scaled by time
constexpr float kMouseLookDegrees = 30.0f;  // per whole window of pointer offset
constexpr float kMusicVolume = 0.4f;

bool held(int key) {
  return glfwGetKey(key) == action::press;
}

// A command runs once, in the first frame after its key is let go.
bool released(FrameClock& clock, CommandKey command, int key) {
  bool& pending = clock.keyPending[command];
  if (held(key)) {
    pending = true;
    return false;
  }
  if (!pending) return false;
  pending = false;
  return true;
}

void driveWithKeys(PlayerVehicle& vehicle) {
  if (held('A')) vehicle.steerLeft();
  if (held('D')) vehicle.steerRight();
  if (held('W')) vehicle.accelerate();
  if (held('S'))
    vehicle.brake();
  else if (!vehicle.brakeSound->getIsPaused())
    vehicle.brakeSound->setIsPaused(true);
  if (held(key::space)) vehicle.startFlip();
}

// False when the record file was missing at the finish: the rest of the frame's update is skipped.
bool drivingStep(Scene& scene, FrameClock& clock) {
  clock.vehicle = static_cast<PlayerVehicle*>(scene.group("rollerman"));
  PlayerVehicle& vehicle = *clock.vehicle;
  const float standingSince = clock.lastTime;  // the scooter stands where that frame's update left it
  clock.lastTime = static_cast<float>(glfwGetTime());
  vehicle.step = clock.frameTime * kStepsPerSecond;
  if (clock.ghost) clock.ghost->showAt(clock.lastTime);
  if (vehicle.crashed) {
    if (!clock.finished)
      vehicle.growExplosion();
    else
      showFinishedRace(clock, scene);
    return true;
  }
  if (clock.finished) {
    showFinishedRace(clock, scene);
    return true;
  }
  if (clock.ghost) clock.ghost->recordFrame(standingSince, vehicle);
  driveWithKeys(vehicle);
  vehicle.update();
  if (!checkFinish(clock, scene)) return false;
  placeSigns(clock, scene);
  return true;
}

// W A S D move along the camera's own axes; the view turns towards the mouse pointer.
void freeCameraStep(Camera& camera, int width, int height) {
  if (held('A')) camera.translate(-kFreeCameraMove, 0, 0);
  if (held('D')) camera.translate(kFreeCameraMove, 0, 0);
  if (held('W')) camera.translate(0, 0, -kFreeCameraMove);
  if (held('S')) camera.translate(0, 0, kFreeCameraMove);
  if (!config().mouseLook) return;
  int x = 0, y = 0;
  glfwGetMousePos(&x, &y);
  float a = static_cast<float>(x) / static_cast<float>(width) - 0.5f;
  // Not 0.5: the turn axis must never be the zero vector.
  float b = 0.499999f - static_cast<float>(y) / static_cast<float>(height);
  float angle = kMouseLookDegrees * (std::fabs(a) + std::fabs(b));
  camera.multiply(rotateDegrees(Matrix4(1.0f), angle, Vector3(-b, a, 0)));
  glfwSetMousePos(width / 2, height / 2);
}

void toggleWireframe() {
  Config& cfg = config();
  cfg.wireframe = !cfg.wireframe;
  if (cfg.wireframe) {
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    cfg.bloom = false;
    std::printf("wireframe mode on; bloom and blur switched off\n");
  } else {
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    std::printf("wireframe mode off\n");
  }
}

void cycleMipmapMode() {
  static const char* const kNames[] = {"", "linear", "none", "nearest neighbor"};
  Config& cfg = config();
  cfg.mipmapMode = cfg.mipmapMode % 3 + 1;
  std::printf("Mipmapping quality set to: %s\n", kNames[cfg.mipmapMode]);
}

void toggleTransparency() {
  Config& cfg = config();
  cfg.transparency = !cfg.transparency;
  if (cfg.transparency) {
    glEnable(GL_BLEND);
    std::printf("transparency on\n");
  } else {
    glDisable(GL_BLEND);
    std::printf("transparency off\n");
  }
}

void toggleMusic(Scene& scene) {
  Config& cfg = config();
  cfg.music = !cfg.music;
  auto* vehicle = static_cast<PlayerVehicle*>(scene.group("rollerman"));
  if (vehicle) vehicle->music->setVolume(cfg.music ? kMusicVolume : 0.0f);
}

void toggleFreeCamera(Scene& scene, FrameClock& clock) {
  Config& cfg = config();
  cfg.freeCamera = !cfg.freeCamera;
  if (cfg.freeCamera) {
    std::printf("free camera mode on\n");
    return;
  }
  startNewRace(clock, scene);
  std::printf("free camera mode off\n");
}

void commandKeys(Scene& scene, FrameClock& clock) {
  Config& cfg = config();
  if (released(clock, kKeyF2, key::f2)) clock.showFps = !clock.showFps;
  if (released(clock, kKeyF3, key::f3)) toggleWireframe();
  if (released(clock, kKeyF4, key::f4)) {
    cfg.magFilterSwitch = !cfg.magFilterSwitch;
    std::printf(cfg.magFilterSwitch ? "texture filtering mode: nearest neighbor\n"
                                    : "texture filtering mode: linear\n");
  }
  if (released(clock, kKeyF5, key::f5)) cycleMipmapMode();
  if (released(clock, kKeyF8, key::f8)) {
    cfg.shadowSwitch = !cfg.shadowSwitch;
    std::printf(cfg.shadowSwitch ? "Non-functioning shadows on (TEST)\n" : "Non-functioning shadows off\n");
  }
  if (released(clock, kKeyF9, key::f9)) toggleTransparency();
  if (released(clock, kKeyF10, key::f10)) {
    cfg.bloom = !cfg.bloom;
    std::printf(cfg.bloom ? "bloom on\n" : "bloom off\n");
  }
  if (released(clock, kKeyF11, key::f11)) toggleMusic(scene);
  if (released(clock, kKeyF12, key::f12)) toggleFreeCamera(scene, clock);
}

}  // namespace

void Scene::update(FrameClock& clock, int width, int height) {
  Config& cfg = config();
  clock.frameTime = static_cast<float>(glfwGetTime()) - clock.lastTime;
  if (held(key::esc)) cfg.mouseLook = false;
  if (glfwGetMouseButton(mouse::left) == action::press) cfg.mouseLook = true;
  if (cfg.freeCamera) {
    freeCameraStep(*camera, width, height);
  } else {
    if (!drivingStep(*this, clock)) return;
    if (released(clock, kKeyR, 'R')) startNewRace(clock, *this);
  }
  commandKeys(*this, clock);
  if (clock.showFps) std::cout << "fps: " << 1 / clock.frameTime << std::endl;
}
