// Replays a race through the automatic resolution scale, without drawing: a race's frame times at full
// size stand for the load along the course, and a frame at scale s is taken to cost
// full × (fixed + (1 - fixed) × s²). Prints what the controller makes of it for a few fixed shares and
// speed-ups, next to the best single scale for the whole race, so that a change to the controller can be
// judged on the same race again and again, where real races on this machine drift by 15 %.
//
//   HQ_RACE_TRACE=/tmp/full.txt bench_frame --race     (from data/bin, with "resolution off")
//   bench_scale /tmp/full.txt [target fps, default 60]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "render/resolution_scale.h"

namespace {

struct TracedFrame {
  double raceSeconds = 0;
  double fullSizeMs = 0;
};

std::vector<TracedFrame> readTrace(const char* path) {
  std::vector<TracedFrame> frames;
  std::ifstream in(path);
  TracedFrame frame;
  double scale = 0;
  // A frame of no time would stall the replay's clock, and one from before the last would run it backwards.
  while (in >> frame.raceSeconds >> frame.fullSizeMs >> scale) {
    const bool later = frames.empty() || frame.raceSeconds > frames.back().raceSeconds;
    if (later && frame.fullSizeMs > 0.0 && frame.fullSizeMs < 1e6) frames.push_back(frame);
  }
  return frames;
}

struct RaceFigures {
  double medianFps = 0;
  double slowFps = 0;  // the 5th percentile
  double averageScale = 0;
  int changes = 0;
};

RaceFigures figuresOf(std::vector<double> frameMs) {
  RaceFigures figures;
  if (frameMs.empty()) return figures;
  std::sort(frameMs.begin(), frameMs.end());
  figures.medianFps = 1000.0 / frameMs[frameMs.size() / 2];
  figures.slowFps = 1000.0 / frameMs[frameMs.size() * 95 / 100];
  return figures;
}

double costAt(double fullSizeMs, double fixedShare, double scale) {
  return fullSizeMs * (fixedShare + (1.0 - fixedShare) * scale * scale);
}

// The race on the real clock: the trace is read at the race time the replay has reached, so a faster
// frame rate draws more frames of the same stretch, as in the game.
RaceFigures replay(const std::vector<TracedFrame>& trace, const Config& cfg, double fixedShare,
                   double speedUp) {
  ResolutionScale controller(cfg);
  std::vector<double> frameMs;
  size_t at = 0;
  for (double time = trace.front().raceSeconds; time < trace.back().raceSeconds;) {
    while (at + 1 < trace.size() && trace[at + 1].raceSeconds <= time) ++at;
    const double ms = costAt(trace[at].fullSizeMs * speedUp, fixedShare, controller.scale());
    controller.addFrame(static_cast<float>(ms / 1000.0));
    frameMs.push_back(ms);
    time += ms / 1000.0;
  }
  RaceFigures figures = figuresOf(frameMs);
  figures.averageScale = controller.averageScale();
  figures.changes = controller.changeCount();
  return figures;
}

// The largest scale in the controller's steps that, held for the whole race, keeps the median at the
// target and the 5th percentile at three quarters of it.
double bestSingleScale(const std::vector<TracedFrame>& trace, double fixedShare, double speedUp, float fps) {
  Config fixed;
  fixed.resolutionMode = ResolutionMode::fixed;
  for (int level = ResolutionScale::kStepsPerUnit; level > 0; --level) {
    fixed.resolutionScale = static_cast<float>(level) / ResolutionScale::kStepsPerUnit;
    const RaceFigures figures = replay(trace, fixed, fixedShare, speedUp);
    if (figures.medianFps >= fps && figures.slowFps >= 0.75 * fps) return fixed.resolutionScale;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_scale trace-file [target fps]\n");
    return 2;
  }
  const std::vector<TracedFrame> trace = readTrace(argv[1]);
  if (trace.size() < 2) {
    std::fprintf(stderr, "bench_scale: no frames in %s\n", argv[1]);
    return 1;
  }
  Config cfg;
  cfg.resolutionMode = ResolutionMode::automatic;
  cfg.targetFps = argc > 2 ? static_cast<float>(std::atof(argv[2])) : 60.0f;
  std::printf("%zu frames at full size over %.1f s of race\n", trace.size(),
              trace.back().raceSeconds - trace.front().raceSeconds);
  std::printf("fixed share  speed-up | median fps  5th pct  average scale  changes | best single scale\n");
  for (double fixedShare : {0.25, 0.35, 0.45}) {
    for (double speedUp : {1.0, 0.9, 0.8}) {
      const RaceFigures f = replay(trace, cfg, fixedShare, speedUp);
      std::printf("%11.2f  %8.2f | %10.1f  %7.1f  %13.2f  %7d | %17.2f\n", fixedShare, speedUp, f.medianFps,
                  f.slowFps, f.averageScale, f.changes,
                  bestSingleScale(trace, fixedShare, speedUp, cfg.targetFps));
    }
  }
  return 0;
}
