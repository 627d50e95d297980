#include "game/player_vehicle.h"

#include <cmath>
#include <cstdio>

#include "audio/sound.h"
#include "audio/sound_engine.h"
#include "platform/config.h"
#include "scene/camera.h"
#include "scene/light.h"
#include "scene/scene_node.h"

namespace {

constexpr float kAccelerationPerStep = 0.001f;
constexpr float kBrakingPerStep = 0.004f;
constexpr float kSpeedLimit = 1.0f;
constexpr double kSpeedToSpin = 0.4382521751757762;  // speed x 180 / this = wheel degrees per frame
constexpr float kLeanLimit = 20.0f;
constexpr float kCameraFollowDivisor = 20.0f;
constexpr float kLeanReturnPerStep = 0.5f;
constexpr float kFallPerStep = 0.2f;
constexpr float kLandingStep = 0.01f;
constexpr float kFlipDegreesPerStep = 5.0f;
constexpr float kFlipRise = 3.74f;
constexpr float kFlipCameraRise = 2.0f;
constexpr float kCameraPivot = 2.0f;  // the camera turns about the point this far ahead: the scooter
constexpr float kFallOffHeight = 40.0f;
constexpr float kExplosionGrowthStep = 0.46f;
constexpr float kExplosionGrowthEnd = 100.0f;
constexpr float kMusicVolume = 0.4f;

// What every sound call gets when there is no engine: a handle that does nothing.
Sound* silentSound() {
  static Sound silent;
  return &silent;
}

float spinFromSpeed(float speed) {
  return static_cast<float>(speed * 180 / kSpeedToSpin);
}

void turnCameraAboutScooter(Camera& camera, float angle) {
  camera.translate(0, 0, -kCameraPivot);
  camera.rotate(angle, 0, 1, 0);
  camera.translate(0, 0, kCameraPivot);
}

}  // namespace

PlayerVehicle::PlayerVehicle() {
  soundEngine = createSoundEngine();
  if (!soundEngine) {
    std::printf("Could not startup eninge\n");
    music = engineSound = brakeSound = silentSound();
    return;
  }
  // The effects are decoded before the music starts, so that nothing decodes while it plays.
  for (const char* effect : {kFlipSound, kExplosionSound, kScreamSound, kFinishSound})
    soundEngine->preload(config().soundFolder + effect);
  engineSound = playSound("engine.ogg", true, true);
  engineSound->setVolume(0);
  brakeSound = playSound("break.ogg", true, true);
  brakeSound->setVolume(0.5f);
  music = playSound("never_ever_land.ogg", true, false);
  music->setVolume(config().music ? kMusicVolume : 0.0f);
}

Sound* PlayerVehicle::playSound(const std::string& file, bool loop, bool startPaused) {
  if (!soundEngine) return silentSound();
  return soundEngine->play2D(config().soundFolder + file, loop, startPaused);
}

bool PlayerVehicle::wheelsOnFloor() const {
  return floor && floor->collidesWith(&wheels());
}

void PlayerVehicle::setEngineFromSpeed() {
  engineSound->setPlaybackSpeed(speed * 3 + 1);
  engineSound->setVolume(speed + 0.2f);
}

void PlayerVehicle::accelerate() {
  if (!wheelsOnFloor()) return;
  if (speed >= kSpeedLimit) return;
  speed += step * kAccelerationPerStep;
  spinStep = spinFromSpeed(speed);
  if (engineSound->getIsPaused()) engineSound->setIsPaused(false);
  setEngineFromSpeed();
}

void PlayerVehicle::brake() {
  if (!wheelsOnFloor()) return;
  if (speed > 0) {
    // Not clamped: the last braking step may leave a small negative speed until the next one.
    speed -= step * kBrakingPerStep;
    spinStep = spinFromSpeed(speed);
    setEngineFromSpeed();
    if (brakeSound->getIsPaused()) brakeSound->setIsPaused(false);
  } else {
    speed = 0;
    spinStep = 0;
    if (!brakeSound->getIsPaused()) brakeSound->setIsPaused(true);
  }
}

void PlayerVehicle::steerLeft() {
  steer(1.0f);
}
void PlayerVehicle::steerRight() {
  steer(-1.0f);
}

// direction 1 turns left, -1 right; the faster the scooter, the wider the turn.
void PlayerVehicle::steer(float direction) {
  if (flipping) return;
  float turn = direction * step / (speed + 1);
  rotateWheels(turn, 0, 1, 0);
  body().rotate(turn, 0, 1, 0);
  if (direction > 0 ? lean < kLeanLimit : lean > -kLeanLimit) {
    rider().rotate(direction * step, 0, 0, 1);
    lean += direction * step;
  }
  rotateRider(turn, 0, 1, 0);
  heading += turn;
}

void PlayerVehicle::startFlip() {
  if (flipping) return;
  if (!wheelsOnFloor()) return;
  playSound(kFlipSound, false, false)->setVolume(0.6f);
  flipping = true;
  if (cameraYaw != heading) {
    turnCameraAboutScooter(*camera, cameraYaw - heading);
    cameraYaw = heading;
  }
}

void PlayerVehicle::update() {
  turnWheelsOnBody();
  followWithCamera();
  wheels().rotate(-spinStep, 1, 0, 0);
  spinAngle += spinStep;
  if (spinAngle >= 360) spinAngle -= 360;
  moveForward();
  returnLean();
  testObstacles();
  onFloor = wheelsOnFloor();
  if (!onFloor && !flipping) fall();
  if (onFloor && falling) {
    correctLanding();
    falling = false;
  }
  testFallOff();
  if (flipping) flipOneStep();
  turnNumberWheels();
  placeExplosionSprite();
  placeLights();
}

// The camera closes a fraction step/20 of the gap to the scooter's heading each frame.
void PlayerVehicle::followWithCamera() {
  if (cameraYaw == heading) return;
  float angle = (cameraYaw - heading) * step / kCameraFollowDivisor;
  turnCameraAboutScooter(*camera, angle);
  cameraYaw -= angle;
}

void PlayerVehicle::moveForward() {
  float distance = speed * step;
  translateWheels(0, 0, -distance);
  body().translate(0, 0, -distance);
  rider().translate(0, 0, -distance);
  // The sky box and the camera follow in world axes; upside down the heading turns the other way.
  double h = heading * M_PI / 180;
  float along = -speed * step;
  float x = static_cast<float>((upsideDown ? -std::sin(h) : std::sin(h)) * along);
  float z = static_cast<float>(std::cos(h) * along);
  skybox().translateGlobal(x, 0, z);
  camera->translateGlobal(x, 0, z);
}

void PlayerVehicle::returnLean() {
  float back = kLeanReturnPerStep * step;
  if (lean > 0) {
    rider().rotate(-back, 0, 0, 1);
    lean -= back;
  }
  if (lean < 0) {
    rider().rotate(back, 0, 0, 1);
    lean += back;
  }
}

void PlayerVehicle::testObstacles() {
  if (!collidesWith(obstacles) || crashed) return;
  playSound(kExplosionSound, false, false);
  brakeSound->setIsPaused(true);
  engineSound->setIsPaused(true);
  exploding = true;
  crashed = true;
}

// Along the scooter's own down direction: upside down it falls towards world +y.
void PlayerVehicle::fall() {
  float drop = -kFallPerStep * step;
  translateWheels(0, drop, 0);
  body().translate(0, drop, 0);
  translateRider(0, drop, 0);
  skybox().translateGlobal(0, upsideDown ? kFallPerStep : -kFallPerStep, 0);
  camera->translate(0, drop, 0);
  falling = true;
}

// Lifts the wheels out of the floor in small steps, lowers them by one so they touch it, and brings the
// body, rider and camera up by as much.
void PlayerVehicle::correctLanding() {
  wheels().rotate(spinAngle, 1, 0, 0);
  int lifts = 0;
  while (floor->collidesWith(&wheels())) {
    wheels().translate(0, kLandingStep, 0);
    ++lifts;
  }
  wheels().translate(0, -kLandingStep, 0);
  wheels().rotate(-spinAngle, 1, 0, 0);
  float k = (lifts - 1) * kLandingStep;
  body().translate(0, k, 0);
  translateRider(0, k, 0);
  camera->translate(0, k, 0);
}

void PlayerVehicle::testFallOff() {
  float y = wheels().model[3][1];
  if ((y < kFallOffHeight && y > -kFallOffHeight) || crashed) return;
  playSound(kScreamSound, false, false);
  brakeSound->setIsPaused(true);
  engineSound->setIsPaused(true);
  crashed = true;
}

void PlayerVehicle::flipOneStep() {
  flipStep = static_cast<int>(kFlipDegreesPerStep * step);
  roll(static_cast<float>(flipStep));
  float u = upsideDown ? -1.0f : 1.0f;
  float rise = u * kFlipRise * static_cast<float>(flipStep) / 180;
  wheels().translateGlobal(0, rise, 0);
  body().translateGlobal(0, rise, 0);
  rider().translateGlobal(0, rise, 0);
  camera->translateGlobal(0, u * kFlipCameraRise * static_cast<float>(flipStep) / 180, 0);
  flipProgress += flipStep;
  if (flipProgress < 180) return;
  if (flipProgress > 180) {
    roll(static_cast<float>(180 - flipProgress));  // the height overshoot stays
    correctLanding();
  }
  flipProgress = 0;
  flipping = false;
  upsideDown = !upsideDown;
  heading = -heading;
  cameraYaw = -cameraYaw;
}

// Rolls the scooter and the camera about the forward axis.
void PlayerVehicle::roll(float angle) {
  rotateWheels(angle, 0, 0, 1);
  body().rotate(angle, 0, 0, 1);
  rotateRider(angle, 0, 0, 1);
  camera->rotate(angle, 0, 0, 1);
}

void PlayerVehicle::turnNumberWheels() {
  // Split in double, like the printed time.
  const double t = raceClock;
  timeDigits = {static_cast<int>(t * 100) % 10, static_cast<int>(t * 10) % 10,
                static_cast<int>(t) % 10,       static_cast<int>(t / 10) % 6,
                static_cast<int>(t / 60) % 10,  static_cast<int>(t / 60 / 10) % 10};
  for (int i = 0; i < 6; ++i) {
    int row = i / 2;
    SceneNode& wheel = numberWheel(i);
    wheel.setMatrix(rider().model);
    wheel.translate(i % 2 == 0 ? 0.038f : -0.038f, 0.42f + 0.077f * static_cast<float>(row),
                    0.236f - 0.004f * static_cast<float>(row));
    wheel.rotate(36.0f * static_cast<float>(timeDigits[static_cast<size_t>(i)]), -1, 0, 0);
  }
}

// Half a unit above the rider, a tenth behind, at a tenth of its size and flat.
void PlayerVehicle::placeExplosionSprite() {
  sprite().setMatrix(rider().model);
  sprite().translate(0, 0.5f, 0.1f);
  sprite().scale(0.1f, 0.1f, 0);
}

void PlayerVehicle::growExplosion() {
  if (!exploding) return;
  if (explosionGrowth >= kExplosionGrowthEnd) return;
  explosionGrowth += kExplosionGrowthStep;
  float s = 1 + 1 / (explosionGrowth * explosionGrowth);
  sprite().scale(s, s, 0);
}

// The follow light hangs far off to one side; the head light 2 ahead of the body, half a unit up on the
// scooter's own up side (level with it during a flip).
void PlayerVehicle::placeLights() {
  glm::vec4 p = body().model[3];
  *followLight->position = p + glm::vec4(33, 1, 68, 0);
  double h = heading * M_PI / 180;
  float sinH = static_cast<float>(std::sin(h));
  float cosH = static_cast<float>(std::cos(h));
  glm::vec4 offset(-2 * sinH, 0.5f, -2 * cosH, 0);
  if (flipping)
    offset = glm::vec4(-2 * sinH, 0, -2 * cosH, 0);
  else if (upsideDown)
    offset = glm::vec4(2 * sinH, -0.5f, -2 * cosH, 0);
  *headLight->position = p + offset;
}

void PlayerVehicle::reset() {
  speed = heading = cameraYaw = spinStep = spinAngle = lean = explosionGrowth = step = raceClock = 0;
  flipProgress = 0;
  flipping = upsideDown = crashed = falling = exploding = false;
  timeDigits = {};
  engineSound->setVolume(0.1f);
  engineSound->setPlaybackSpeed(1.0f);
  engineSound->setIsPaused(true);
  brakeSound->setIsPaused(true);
  camera->reset();
  for (SceneNode* node : nodes)
    if (node->initialModel) node->setMatrix(*node->initialModel);
}

// The wheels turn on the body's axle. Their matrix spins a whole turn every frame or so at speed, and
// thousands of float rotations there and back leave it pitched a little: moving along it, the axle
// would sink slowly into the floor until the floor test lost it. So it is made again from the body's
// once the axle has strayed a twentieth of a unit; a stray upwards below that only lifts the wheels off
// the floor for a landing, as it always has.
void PlayerVehicle::turnWheelsOnBody() {
  constexpr float kAxleStray = 0.05f;
  if (glm::distance(glm::vec3(wheels().model[3]), glm::vec3(body().model[3])) < kAxleStray) return;
  wheels().setMatrix(body().model);
  wheels().rotate(-spinAngle, 1, 0, 0);
}

void PlayerVehicle::translateWheels(float x, float y, float z) {
  wheels().rotate(spinAngle, 1, 0, 0);
  wheels().translate(x, y, z);
  wheels().rotate(-spinAngle, 1, 0, 0);
}

void PlayerVehicle::rotateWheels(float angle, float x, float y, float z) {
  wheels().rotate(spinAngle, 1, 0, 0);
  wheels().rotate(angle, x, y, z);
  wheels().rotate(-spinAngle, 1, 0, 0);
}

void PlayerVehicle::translateRider(float x, float y, float z) {
  rider().rotate(-lean, 0, 0, 1);
  rider().translate(x, y, z);
  rider().rotate(lean, 0, 0, 1);
}

void PlayerVehicle::rotateRider(float angle, float x, float y, float z) {
  rider().rotate(-lean, 0, 0, 1);
  rider().rotate(angle, x, y, z);
  rider().rotate(lean, 0, 0, 1);
}
