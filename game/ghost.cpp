/*
 * Records the current race while showing a kept one. Vehicle poses go to the recorder, and the
 * kept run reaches the renderer as matrices in models. That run comes from load or keepRun, and
 * hasBest guards its sampling, since an empty run has no pose to give.
 */
#include "game/ghost.h"

#include <cstdio>
#include <string>

#include "game/ghost_file.h"
#include "game/player_vehicle.h"
#include "game/record_file.h"
#include "scene/scene_node.h"

namespace {

bool sameTime(const RaceTime& a, const RaceTime& b) {
  return a.minutes == b.minutes && a.seconds == b.seconds && a.hundredths == b.hundredths;
}

}  // namespace

GhostPose poseOfVehicle(const PlayerVehicle& vehicle) {
  GhostPose pose;
  for (size_t n = 0; n < pose.size(); ++n) pose[n] = poseOfMatrix(vehicle.nodes[n]->model);
  return pose;
}

void Ghost::load(const char* ghostPath, const char* recordPath) {
  // Cleared first, so each early return below leaves no ghost to show.
  hasBest = false;
  GhostRun run;
  std::string reason;
  if (!readGhostFile(ghostPath, run, reason)) {
    if (!reason.empty()) std::printf("Ghost file %s ignored: %s\n", ghostPath, reason.c_str());
    return;
  }
  // The record as the finish stores it, from the same clock reading: a ghost of an older record is stale.
  RaceTime record;
  if (!readRecordFile(recordPath, record) || record.totalSeconds() <= 0) return;
  // Compared as minutes, seconds and hundredths, so a difference too fine for the split does not
  // reject the run.
  if (!sameTime(splitRaceTime(run.totalTime), record)) return;
  best = std::move(run);
  hasBest = true;
}

void Ghost::restart() {
  recorder.restart();
  showAt(0.0f);
}

void Ghost::recordFrame(float t, const PlayerVehicle& vehicle) {
  recorder.addFrame(t, poseOfVehicle(vehicle));
}

void Ghost::keepRun(float t, const PlayerVehicle& vehicle, const char* ghostPath) {
  GhostRun run;
  if (!recorder.finish(t, poseOfVehicle(vehicle), run)) {
    std::printf("Ghost not saved: the race ran longer than a ghost can hold\n");
    return;
  }
  std::string error;
  if (!writeGhostFile(ghostPath, run, error))
    std::printf("Ghost not saved to %s: %s\n", ghostPath, error.c_str());
  // Also reached after a failed write: the run is then raced from memory alone.
  best = std::move(run);
  hasBest = true;
}

void Ghost::showAt(float t) {
  if (!hasBest) {
    models.clear();
    return;
  }
  const GhostPose pose = best.poseAt(t);
  models.resize(pose.size());
  for (size_t n = 0; n < pose.size(); ++n) models[n] = matrixOfPose(pose[n]);
}
