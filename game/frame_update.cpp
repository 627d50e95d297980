// The per-frame game logic: driving or the free camera, the race, and the command keys.
#include <GL/glew.h>

#include <algorithm>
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

constexpr float kFreeCameraMove = 0.08f;    // per step of game time
constexpr float kMouseLookDegrees = 30.0f;  // per whole window of pointer offset
constexpr float kMusicVolume = 0.4f;

bool held(int key) {
  return glfwGetKey(key) == action::press;
}

// The driving and command keys: held while the key or the gamepad holds it.
bool held(const Gamepad& pad, int key) {
  return held(key) || pad.holds(key);
}

// A command runs once, in the first frame after its key is let go.
bool released(FrameClock& clock, CommandKey command, int key) {
  bool& pending = clock.keyPending[command];
  if (held(clock.gamepad, key)) {
    pending = true;
    return false;
  }
  if (!pending) return false;
  pending = false;
  return true;
}

void driveWithKeys(PlayerVehicle& vehicle, const Gamepad& pad) {
  if (held(pad, 'A')) vehicle.steerLeft();
  if (held(pad, 'D')) vehicle.steerRight();
  if (held(pad, 'W')) vehicle.accelerate();
  if (held(pad, 'S'))
    vehicle.brake();
  else if (!vehicle.brakeSound->getIsPaused())
    vehicle.brakeSound->setIsPaused(true);
  if (held(pad, key::space)) vehicle.startFlip();
}

// One fixed step of the world. The keys and the gamepad hold as they were read for the frame. False when the
// record file was missing at the finish: the rest of the frame's update is skipped.
bool simulateStep(Scene& scene, FrameClock& clock) {
  PlayerVehicle& vehicle = *clock.vehicle;
  const float stepStart = clock.raceTime();
  ++clock.raceSteps;
  vehicle.step = 1.0f;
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
  if (clock.ghost) clock.ghost->recordFrame(stepStart, vehicle);
  vehicle.raceClock = clock.raceTime();
  driveWithKeys(vehicle, clock.gamepad);
  vehicle.update();
  if (!checkFinish(clock, scene)) return false;
  placeSigns(clock, scene);
  return true;
}

// The frame's time becomes whole steps; the rest waits for the next frame, and the frame is drawn that
// far between the last two steps.
bool drivingFrame(Scene& scene, FrameClock& clock) {
  clock.vehicle = static_cast<PlayerVehicle*>(scene.group("rollerman"));
  for (int steps = clock.takeSteps(clock.frameTime); steps > 0; --steps) {
    scene.between.keepPrevious(scene);
    if (!simulateStep(scene, clock)) return false;
  }
  scene.between.fraction = clock.pendingTime / kStepSeconds;
  // The ghost is placed at the race time the scooter is drawn at.
  const float drawnSteps = static_cast<float>(clock.raceSteps) - 1.0f + scene.between.fraction;
  if (clock.ghost) clock.ghost->showAt(std::max(drawnSteps, 0.0f) / kStepsPerSecond);
  return true;
}

// W A S D move along the camera's own axes, as fast at any frame rate; the view turns towards the mouse
// pointer.
void freeCameraStep(Camera& camera, float frameTime, int width, int height) {
  const float move = kFreeCameraMove * std::max(frameTime, 0.0f) * kStepsPerSecond;
  if (held('A')) camera.translate(-move, 0, 0);
  if (held('D')) camera.translate(move, 0, 0);
  if (held('W')) camera.translate(0, 0, -move);
  if (held('S')) camera.translate(0, 0, move);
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

int FrameClock::stepsOut(float& pending, float seconds) {
  // The clock is read in single precision: a frame a hair short of a step, at a display as fast as the
  // steps, still makes its step instead of none now and two next time.
  constexpr float kHair = 2e-5f;
  pending = std::min(pending + std::max(seconds, 0.0f), kMaxStepsPerFrame * kStepSeconds);
  int steps = 0;
  while (pending >= kStepSeconds - kHair) {
    pending -= kStepSeconds;
    ++steps;
  }
  return steps;
}

void Scene::update(FrameClock& clock, int width, int height) {
  Config& cfg = config();
  const float now = static_cast<float>(glfwGetTime());
  clock.frameTime = now - clock.lastTime;
  // Taken in free-camera frames too, so that the free camera moves by the frame's own time.
  clock.lastTime = now;
  if (cfg.gamepad) clock.gamepad.readFrame();
  if (held(key::esc)) cfg.mouseLook = false;
  if (glfwGetMouseButton(mouse::left) == action::press) cfg.mouseLook = true;
  if (cfg.freeCamera) {
    freeCameraStep(*camera, clock.frameTime, width, height);
    between.settle(*this);
  } else {
    if (!drivingFrame(*this, clock)) return;
    if (released(clock, kKeyR, 'R')) startNewRace(clock, *this);
  }
  commandKeys(*this, clock);
  if (clock.showFps) std::cout << "fps: " << 1 / clock.frameTime << std::endl;
}
