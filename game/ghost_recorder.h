// Keeps the scooter's pose at a fixed rate of race time while a race runs. Frames come at whatever rate
// the machine manages; each sample that falls between two frames is blended from the poses around it.
#pragma once

#include "game/ghost_run.h"

struct GhostRecorder {
  // Forgets the run so far: the next frame starts a new one.
  void restart();
  // The pose the scooter had at race time t, once per race frame, t rising; the first frame of a race
  // gives the start, at time 0.
  void addFrame(float t, const GhostPose& pose);
  // The run up to the finish at race time t, with the pose there as its last sample. False when the race
  // ran longer than a ghost may.
  bool finish(float t, const GhostPose& pose, GhostRun& finished);

  GhostRun run;
  GhostPose lastPose = {};
  float lastTime = 0.0f;
  bool started = false;
  bool overflowed = false;

 private:
  // Samples on the rate's grid up to t (and at t itself when inclusive), blended towards pose.
  void fillTo(float t, const GhostPose& pose, bool inclusive);
};
