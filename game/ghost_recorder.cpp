/*
 * Resamples race frames onto an even time grid, holding the previous frame so that samples between
 * two frames can be blended.
 */
#include "game/ghost_recorder.h"

void GhostRecorder::restart() {
  *this = GhostRecorder{};
}

void GhostRecorder::addFrame(float t, const GhostPose& pose) {
  if (!started) {
    started = true;
    lastTime = 0.0f;
    lastPose = pose;
  }
  fillTo(t, pose, true);
}

bool GhostRecorder::finish(float t, const GhostPose& pose, GhostRun& finished) {
  if (!started || !(t > 0.0f) || t > kMaxGhostSeconds) return false;
  // Leaves out a grid sample exactly at t, since the finish pose is appended for that time.
  fillTo(t, pose, false);
  if (overflowed || run.samples.size() >= kMaxGhostSamples) return false;
  finished = run;
  finished.samples.push_back(pose);
  finished.totalTime = t;
  return true;
}

void GhostRecorder::fillTo(float t, const GhostPose& pose, bool inclusive) {
  const float span = t - lastTime;
  while (!overflowed) {
    // Derived from the sample count, so rounding errors do not add up over a race.
    const float sampleTime = static_cast<float>(run.samples.size()) / run.samplesPerSecond;
    if (sampleTime > t || (!inclusive && sampleTime == t)) break;
    if (run.samples.size() >= kMaxGhostSamples) {
      overflowed = true;
      break;
    }
    // With frames at 0.02 and 0.04, the sample at 1/30 lies about two thirds of the way.
    const float fraction = span > 0.0f ? (sampleTime - lastTime) / span : 1.0f;
    run.samples.push_back(blendPoses(lastPose, pose, fraction < 0.0f ? 0.0f : fraction));
  }
  if (t >= lastTime) {
    lastTime = t;
    lastPose = pose;
  }
}
