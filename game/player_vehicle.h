// The scooter with its rider: the group "rollerman", extended by the driving state. The scene creates it
// when the first node is added under that name. The driving operations, the update, the sound engine and
// the looping sounds (music first, then engine and brake) join this record with the driving model.
#pragma once

#include <array>

#include "scene/group.h"

struct Camera;
struct Light;

struct PlayerVehicle : Group {
  PlayerVehicle();

  Camera* camera = nullptr;      // the player's camera, moved with the scooter; set by course assembly
  Light* followLight = nullptr;  // the scene's first light, rewritten every frame
  Light* headLight = nullptr;    // the scene's second light
  Group* obstacles = nullptr;    // the group "obstacle"
  Group* floor = nullptr;        // the group "floor"
  float step = 0.0f;             // frame duration in seconds x 63.291
  float speed = 0.0f;            // world units per step
  float cameraYaw = 0.0f;        // degrees
  float heading = 0.0f;          // degrees, positive turns left
  float spinStep = 0.0f;         // degrees of wheel turn per frame
  float spinAngle = 0.0f;        // degrees, in [0, 360)
  float lean = 0.0f;             // degrees, positive while steering left
  float explosionGrowth = 0.0f;
  int flipProgress = 0;  // degrees
  int flipStep = 5;      // degrees per frame
  bool flipping = false;
  bool upsideDown = false;
  bool crashed = false;
  bool falling = false;
  bool exploding = false;
  bool onFloor = false;
  std::array<int, 6> timeDigits = {};  // shown by the number wheels
};
