// The ghost of the best run: the race being recorded now, and the run the player races against, shown
// only while its time is the stored record. It is drawn and nothing more: no collision, no sound, and
// no change to the player's scooter, the clock or the console.
#pragma once

#include <vector>

#include "game/ghost_recorder.h"
#include "game/ghost_run.h"
#include "scene/matrix.h"

struct PlayerVehicle;

struct Ghost {
  // Takes the ghost file as the run to race against when its time is the record's. A bad file is
  // ignored with one line; a missing or stale one silently.
  void load(const char* ghostPath, const char* recordPath);
  // A new race: recording starts again, and the shown run stands at race time 0.
  void restart();
  // Before a race frame's update: the scooter as it stands, at race time t.
  void recordFrame(float t, const PlayerVehicle& vehicle);
  // The race just set a record at race time t and the record was saved: the run is saved beside it and
  // becomes the one shown.
  void keepRun(float t, const PlayerVehicle& vehicle, const char* ghostPath);
  // Places the shown run at race time t; no models when there is none.
  void showAt(float t);

  GhostRecorder recorder;
  GhostRun best;
  bool hasBest = false;
  std::vector<Matrix4> models;  // wheels, body and rider of the ghost in this frame, for the renderer
};

// The part of the scooter a ghost keeps.
GhostPose poseOfVehicle(const PlayerVehicle& vehicle);
