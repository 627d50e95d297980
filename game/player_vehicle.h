// The scooter with its rider: the group "rollerman", extended by the driving state and the sounds. The
// scene creates it when the first node is added under that name.
//
// The group's nodes by position: 0 wheels, 1 body, 2 rider, 3 sky box, 4-9 number wheels, 10 explosion
// sprite. The wheels' matrix always ends with the wheel spin and the rider's with the lean: every change
// to them takes that last rotation off, applies itself and puts it back.
#pragma once

#include <array>
#include <string>

#include "scene/group.h"

struct Camera;
struct Light;
struct SceneNode;
struct Sound;
struct SoundEngine;

// The one-shot effects, decoded at start-up and played when their event happens.
constexpr char kFlipSound[] = "Sharp_wipe_reverb.ogg";
constexpr char kExplosionSound[] = "explosion.ogg";
constexpr char kScreamSound[] = "WilhelmScream.ogg";
constexpr char kFinishSound[] = "echo.ogg";

struct PlayerVehicle : Group {
  // Starts the sound engine and the three looping sounds; without an engine the game runs silent.
  PlayerVehicle();

  void accelerate();
  void brake();
  void steerLeft();
  void steerRight();
  void startFlip();
  // One race step: camera follow, motion, crashes, falling and landing, the flip, number wheels, lights.
  void update();
  // One step of the explosion sprite's growth after an obstacle hit.
  void growExplosion();
  // Back to the start of a race.
  void reset();
  // Plays soundFolder + file in 2D; the handle is never null (silent without an engine).
  Sound* playSound(const std::string& file, bool loop, bool startPaused);

  Sound* music = nullptr;
  Camera* camera = nullptr;      // the player's camera, moved with the scooter; set by course assembly
  Light* followLight = nullptr;  // the scene's first light, rewritten every frame
  Light* headLight = nullptr;    // the scene's second light
  Group* obstacles = nullptr;    // the group "obstacle"
  Group* floor = nullptr;        // the group "floor"
  float step = 0.0f;             // the step factor: 1 for each fixed step of 1/63.291 s of game time
  float raceClock = 0.0f;        // race time in seconds at the end of this step, for the number wheels
  float speed = 0.0f;            // world units per step
  float cameraYaw = 0.0f;        // degrees
  float heading = 0.0f;          // degrees, positive turns left
  float spinStep = 0.0f;         // degrees of wheel turn per step
  float spinAngle = 0.0f;        // degrees, in [0, 360)
  float lean = 0.0f;             // degrees, positive while steering left
  float explosionGrowth = 0.0f;
  int flipProgress = 0;  // degrees
  int flipStep = 5;      // degrees per step
  bool flipping = false;
  bool upsideDown = false;
  bool crashed = false;
  bool falling = false;
  bool exploding = false;
  bool onFloor = false;
  std::array<int, 6> timeDigits =
      {};  // hundredths, tenths, seconds, tens of seconds, minutes, tens of minutes
  SoundEngine* soundEngine = nullptr;
  Sound* engineSound = nullptr;
  Sound* brakeSound = nullptr;

 private:
  SceneNode& wheels() const { return *nodes[0]; }
  SceneNode& body() const { return *nodes[1]; }
  SceneNode& rider() const { return *nodes[2]; }
  SceneNode& skybox() const { return *nodes[3]; }
  SceneNode& numberWheel(int i) const { return *nodes[4 + static_cast<size_t>(i)]; }
  SceneNode& sprite() const { return *nodes[10]; }

  bool wheelsOnFloor() const;
  void steer(float direction);
  void setEngineFromSpeed();
  void followWithCamera();
  void moveForward();
  void returnLean();
  void testObstacles();
  void fall();
  void correctLanding();
  void testFallOff();
  void flipOneStep();
  void roll(float angle);
  void turnNumberWheels();
  void placeExplosionSprite();
  void placeLights();
  void turnWheelsOnBody();
  void translateWheels(float x, float y, float z);
  void rotateWheels(float angle, float x, float y, float z);
  void translateRider(float x, float y, float z);
  void rotateRider(float angle, float x, float y, float z);
};
