// Frame-time benchmark: builds the real world from data/Harrowquill2 as the game does, then renders
// frames with the render switches in each combination and prints the median and 90th percentile.
// Run from data/bin under an X display: ../../build/tools/bench/frame/bench_frame [frames |
// --fullscreen-pass]
#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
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

// The yardstick for frame times on this machine: one full-screen pass reading one texture, into the window.
double fullscreenPassMs(const Renderer& renderer, int passes) {
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  glDisable(GL_DEPTH_TEST);
  glUseProgram(renderer.mixProgram->program);
  glBindVertexArray(renderer.quadVao);
  glActiveTexture(GL_TEXTURE0 + renderer.sceneColorTex);
  glBindTexture(GL_TEXTURE_2D, renderer.sceneColorTex);
  glUniform1i(glGetUniformLocation(renderer.mixProgram->program, "tex"),
              static_cast<GLint>(renderer.sceneColorTex));
  glUniform1i(glGetUniformLocation(renderer.mixProgram->program, "tex2"),
              static_cast<GLint>(renderer.sceneColorTex));
  std::vector<double> ms;
  for (int i = 0; i < passes; ++i) {
    auto start = std::chrono::steady_clock::now();
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glFinish();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  glBindVertexArray(0);
  glUseProgram(0);
  glEnable(GL_DEPTH_TEST);
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

int main(int argc, char** argv) {
  // "--fullscreen-pass": only the yardstick, as "fullscreen pass median ms: T".
  bool yardstickOnly = argc > 1 && std::string(argv[1]) == "--fullscreen-pass";
  int frames = argc > 1 && !yardstickOnly ? std::atoi(argv[1]) : 60;
  Renderer* renderer = startUp();
  if (!renderer) return 1;
  if (yardstickOnly) {
    std::printf("fullscreen pass median ms: %.3f\n", fullscreenPassMs(*renderer, 60));
    return 0;
  }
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
