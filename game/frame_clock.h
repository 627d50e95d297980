// Frame timing and race state of the per-frame update.
#pragma once

#include <array>

#include "game/lap_progress.h"

struct Ghost;
struct PlayerVehicle;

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
  float lastTime = 0.0f;                               // race clock at the previous driving frame, seconds
  float frameTime = 0.0f;                              // seconds
  float lapSignTimer = 0.0f;                           // seconds the lap sign has been shown
  LapProgress lapProgress;                             // a pass counts only after a lap
  Ghost* ghost = nullptr;                              // the best run's ghost; null when switched off
};
