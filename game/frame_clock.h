// Frame timing and race state of the per-frame update.
#pragma once

#include <array>

#include "game/lap_progress.h"
#include "platform/gamepad.h"

struct Ghost;
struct PlayerVehicle;

// The world moves in fixed steps of game time, whatever the frame rate: the driving model's constants
// are per step. A frame's time is carried over until it makes up whole steps.
constexpr float kStepsPerSecond = 63.291f;
constexpr float kStepSeconds = 1.0f / kStepsPerSecond;
// At most this many steps in one frame (about a fifth of a second): after a stall the game slows for a
// moment instead of jumping ahead, and a slow machine never falls further and further behind.
constexpr int kMaxStepsPerFrame = 12;

// The command keys that act when released, in the order they are handled.
enum CommandKey {
  kKeyR,
  kKeyF2,
  kKeyF3,
  kKeyF4,
  kKeyF5,
  kKeyF8,
  kKeyF9,
  kKeyF10,
  kKeyF11,
  kKeyF12,
  kCommandKeyCount
};

struct FrameClock {
  PlayerVehicle* vehicle = nullptr;  // looked up anew in every driving frame
  bool lapSignShown = false;
  bool finished = false;
  bool newRecord = false;
  bool showFps = false;
  std::array<bool, kCommandKeyCount> keyPending = {};  // seen held, acts on release
  int laps = 0;                                        // passes through the finish gate
  float lastTime = 0.0f;                               // GLFW time at the previous driving frame, seconds
  float frameTime = 0.0f;                              // seconds
  float lapSignTimer = 0.0f;                           // seconds the lap sign has been shown
  float pendingTime = 0.0f;                            // frame time not yet made into steps, seconds
  long raceSteps = 0;                                  // steps since the race started: the race clock
  LapProgress lapProgress;                             // a pass counts only after a lap
  Ghost* ghost = nullptr;                              // the best run's ghost; null when switched off
  Gamepad gamepad;                                     // read once a frame; holds keys as the keyboard does

  // The race clock in seconds: the game time of the steps taken since the race started.
  float raceTime() const { return static_cast<float>(raceSteps) / kStepsPerSecond; }
  // Adds a driving frame's time to what waits and takes out the whole steps it makes: their number.
  int takeSteps(float seconds) { return stepsOut(pendingTime, seconds); }
  // How many steps a driving frame of that length would make now.
  int stepsFor(float seconds) const {
    float pending = pendingTime;
    return stepsOut(pending, seconds);
  }

 private:
  static int stepsOut(float& pending, float seconds);
};
