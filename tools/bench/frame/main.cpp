// Frame-time benchmark: builds the real world from data/Harrowquill2 as the game does, then renders
// frames with the render switches in each combination and prints the median and 90th percentile.
// Run from data/bin under an X display: ../../build/tools/bench/frame/bench_frame [frames]
#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "app/config.h"
#include "app/startup.h"
#include "render/renderer.h"
#include "scene/scene.h"

namespace {

struct Figures {
  double median = 0;
  double p90 = 0;
  double cpuPerFrame = 0;  // processor time of all the process's threads: steadier on a busy machine
};

double processCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

Figures timeFrames(Renderer& renderer, int frames) {
  std::vector<double> ms;
  double cpuStart = processCpuMs();
  for (int i = 0; i < frames; ++i) {
    auto start = std::chrono::steady_clock::now();
    renderer.renderFrame();
    glFinish();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  double cpu = (processCpuMs() - cpuStart) / frames;
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms[ms.size() * 9 / 10], cpu};
}

}  // namespace

int main(int argc, char** argv) {
  int frames = argc > 1 ? std::atoi(argv[1]) : 60;
  Renderer* renderer = startUp();
  if (!renderer) return 1;
  Config& cfg = config();
  renderer->speed = 0.5f;

  struct Setting {
    const char* name;
    bool bloom;
    bool shadows;
  };
  const Setting settings[] = {{"scene only", false, false},
                              {"scene + shadows", false, true},
                              {"scene + bloom", true, false},
                              {"scene + shadows + bloom (start state)", true, true}};
  for (const Setting& s : settings) {
    cfg.bloom = s.bloom;
    cfg.shadowSwitch = s.shadows;
    timeFrames(*renderer, 5);  // warm up
    Figures f = timeFrames(*renderer, frames);
    std::printf("%-40s median %6.1f ms  p90 %6.1f ms  (%.0f fps)  cpu %6.1f ms/frame\n", s.name, f.median,
                f.p90, 1000.0 / f.median, f.cpuPerFrame);
  }
  return 0;
}
