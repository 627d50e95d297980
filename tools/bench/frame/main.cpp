// Frame-time benchmark: builds the real world from data/Harrowquill2 as the game does, then renders
// frames with the render switches in each combination and prints the median and 90th percentile.
// Run from data/bin under an X display: ../../build/tools/bench/frame/bench_frame [frames |
// --fullscreen-pass | --top-speed seconds | --race [seconds] | --node-costs [views] | --race-views [views] |
// --race-work [views]]
//
// "--fullscreen-pass": the yardstick below, then the stretch of a half-size picture over the window.
//
// "--top-speed": the game's own main loop with the configuration it finds, the sound engine running and
// W held from the first frame; prints the frame times' median and 95th percentile and the average
// resolution scale.
//
// "--race": the game's own main loop with the configuration it finds, on the real clock with the sound
// engine running, and the driving bot at the keys (injected, as a player's) until it has raced both laps,
// or for the given seconds at most; prints the frame rate's median and 5th percentile, the average
// resolution scale, the median frame in units of the yardstick's full-screen pass, the processor time
// of all the process's threads per frame (steadier than the clock on a busy machine), and the resident
// memory at the end of the race. With HQ_RACE_TRACE=file it also writes a line a frame to that file: the
// race time in s, the frame's time in ms and the scale it was drawn at (for tools/bench/scale).
//
// "--node-costs [views]": the same race and views, four frames each after one unmeasured, with every node's
// draw waited for and counted on its own: per model, the time its draws take, the fragments that pass the
// depth test and the 4 x 4 blocks the rasteriser shades for them. The costliest first.
//
// "--race-views [views]": the bot races both laps on a clock of 60 steady frames a second without drawing,
// and at `views` moments spread over the race (default 16) draws the frame it sees at full size, again and
// again while it drives on frame by frame: the whole frame, the same pose without shadows, without shadows
// and post chain, and the post chain alone. Prints the breakdown pass by pass, summed over the views, each
// figure the quickest of its repeats (on a busy machine the quickest is the one least disturbed), so that two
// builds can be compared on exactly the same pictures.
//
// "--race-work [views]": for tools/bench/frame/work.sh, under callgrind. The same race and views (default
// 4); at each, one whole frame, the same pose without the post chain, and without the shadow pass too, each
// counted on its own (after one uncounted frame, which lets the rasteriser compile code for any new state)
// and dumped under the part's name.
#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#define CALLGRIND_DUMP_STATS_AT(part) (void)(part)
#endif

#include "app/freed_memory.h"
#include "app/startup.h"
#include "game/frame_clock.h"
#include "game/player_vehicle.h"
#include "platform/config.h"
#include "platform/glfw2/glfw2.h"
#include "render/compiled_shader.h"
#include "render/node_costs.h"
#include "render/renderer.h"
#include "scene/group.h"
#include "scene/scene.h"
#include "scene/scene_node.h"
#include "support/bot_keys.h"
#include "support/driving_bot.h"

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

// The yardstick's own program, so that it stays the same whatever the game's shader files become: two
// filtered reads of a window-sized texture, added, as the glow mix was first written.
const char* const kYardstickVertex = R"(#version 150 core
in vec4 in_position;
in vec2 in_texcoords;
out vec2 v_texcoords;
void main() {
  v_texcoords = in_texcoords;
  gl_Position = in_position;
})";
const char* const kYardstickFragment = R"(#version 150 core
uniform sampler2D tex;
uniform sampler2D tex2;
in vec2 v_texcoords;
out vec4 out_color;
void main() {
  out_color = vec4(texture(tex, v_texcoords).rgb + texture(tex2, v_texcoords).rgb * 1.1, 1.0);
})";

// The quad's position and texture coordinates sit at locations 0 and 1, as every post program has them.
GLuint yardstickProgram() {
  GLuint program = glCreateProgram();
  const GLuint shaders[] = {compiledShader(GL_VERTEX_SHADER, kYardstickVertex),
                            compiledShader(GL_FRAGMENT_SHADER, kYardstickFragment)};
  for (GLuint shader : shaders) glAttachShader(program, shader);
  glBindAttribLocation(program, 0, "in_position");
  glBindAttribLocation(program, 1, "in_texcoords");
  glBindFragDataLocation(program, 0, "out_color");
  glLinkProgram(program);
  for (GLuint shader : shaders) glDeleteShader(shader);  // freed with the program
  return program;
}

// The yardstick for frame times on this machine: one full-screen textured pass, into the window.
double fullscreenPassMs(const Renderer& renderer, int passes) {
  const GLuint program = yardstickProgram();
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  glDisable(GL_DEPTH_TEST);
  glUseProgram(program);
  glBindVertexArray(renderer.quadVao);
  glActiveTexture(GL_TEXTURE0 + renderer.sceneColorTex);
  glBindTexture(GL_TEXTURE_2D, renderer.sceneColorTex);
  glUniform1i(glGetUniformLocation(program, "tex"), static_cast<GLint>(renderer.sceneColorTex));
  glUniform1i(glGetUniformLocation(program, "tex2"), static_cast<GLint>(renderer.sceneColorTex));
  std::vector<double> ms;
  for (int i = 0; i < passes; ++i) {
    auto start = std::chrono::steady_clock::now();
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glFinish();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  glBindVertexArray(0);
  glUseProgram(0);
  glDeleteProgram(program);
  glEnable(GL_DEPTH_TEST);
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

// The stretch of a half-size picture over the window alone, as the scaled frame ends.
double stretchMs(Renderer& renderer, int passes) {
  Config fixed = config();
  fixed.resolutionMode = ResolutionMode::fixed;
  fixed.resolutionScale = 0.5f;
  renderer.resolution = ResolutionScale(fixed);
  renderer.renderFrame();  // sizes the targets
  Upscale upscale;
  std::vector<double> ms;
  for (int i = 0; i < passes; ++i) {
    auto start = std::chrono::steady_clock::now();
    upscale.draw(renderer.sceneFbo, renderer.pictureWidth(), renderer.pictureHeight(), renderer.width,
                 renderer.height);
    glFinish();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

namespace {

// "median M ms, 95th percentile P ms" of the frame times, sorted here.
std::string medianAndTail(std::vector<double> ms) {
  if (ms.empty()) return "no frames";
  std::sort(ms.begin(), ms.end());
  char text[80];
  std::snprintf(text, sizeof text, "median %.1f ms, 95th percentile %.1f ms", ms[ms.size() / 2],
                ms[std::min(ms.size() - 1, ms.size() * 95 / 100)]);
  return text;
}

// The main loop of app/main.cpp, timed, with W held through the input seam. Held from the start, W takes
// the scooter into the first obstacle after some seconds: the frames after the crash, the explosion
// growing and then standing, are reported apart as well.
void topSpeed(Renderer& renderer, double seconds) {
  startFirstRace(renderer);
  glfw2::injectKey('W', true);
  FrameClock& clock = *renderer.frameClock;
  std::vector<double> all, driving, crashed;
  const auto start = std::chrono::steady_clock::now();
  auto last = start;
  for (int frame = 0; std::chrono::duration<double>(last - start).count() < seconds; ++frame) {
    renderer.renderFrame();
    renderer.scene->update(clock, renderer.width, renderer.height);
    if (clock.vehicle) renderer.speed = clock.vehicle->speed;
    const auto now = std::chrono::steady_clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - last).count();
    last = now;
    if (frame < 10) continue;  // start-up frames
    all.push_back(ms);
    (clock.vehicle && clock.vehicle->crashed ? crashed : driving).push_back(ms);
  }
  std::printf("top speed: %s, average scale %.2f, final speed %.2f\n", medianAndTail(all).c_str(),
              renderer.resolution.averageScale(), renderer.speed);
  std::printf("  before the crash: %zu frames, %s\n", driving.size(), medianAndTail(driving).c_str());
  std::printf("  after the crash: %zu frames, %s\n", crashed.size(), medianAndTail(crashed).c_str());
}

// A figure of /proc/self/status in MB, such as "VmRSS:" (resident now) or "VmHWM:" (resident at most).
long statusMb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field)) / 1024;
  return 0;
}

double percentile(std::vector<double> values, double share) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<size_t>(share * static_cast<double>(values.size())))];
}

// A two-lap race driven by the bot in the main loop of app/main.cpp, on the real clock. The bot plans the
// coming frame as lasting as long as the last one did.
void race(Renderer& renderer, double seconds) {
  startFirstRace(renderer);
  glfw2::injectedInput().active = true;  // keys only: the time stays the real clock's
  auto* vehicle = static_cast<PlayerVehicle*>(renderer.scene->group("rollerman"));
  driving_bot::DrivingBot bot(driving_bot::readCoursePath(config().modelFolder + "course_path.txt"));
  FrameClock& clock = *renderer.frameClock;
  std::vector<double> frameMs;
  double lastFrame = 1.0 / 60.0;
  double last = glfw2::glfwGetTime();
  const double start = last;
  double cpuStart = 0;
  long mostInRace = 0;  // resident, sampled once a second
  FreedMemory freedMemory;
  const char* tracePath = std::getenv("HQ_RACE_TRACE");
  std::FILE* trace = tracePath ? std::fopen(tracePath, "w") : nullptr;
  for (int frame = 0; !clock.finished && !vehicle->crashed && last - start < seconds; ++frame) {
    driving_bot::holdKeys(bot.drive(driving_bot::viewBefore(*vehicle, clock, last + lastFrame)));
    renderer.renderFrame();
    renderer.scene->update(clock, renderer.width, renderer.height);
    if (clock.vehicle) renderer.speed = clock.vehicle->speed;
    freedMemory.afterFrame(clock.raceTime(), renderer.resolution.changeCount());
    const double now = glfw2::glfwGetTime();
    if (static_cast<long>(now) != static_cast<long>(last))
      mostInRace = std::max(mostInRace, statusMb("VmRSS:"));
    lastFrame = now - last;
    last = now;
    if (frame == 9) cpuStart = processCpuMs();
    if (frame >= 10) frameMs.push_back(1000.0 * lastFrame);  // start-up frames left out
    if (frame >= 10 && trace)
      std::fprintf(trace, "%.4f %.3f %.2f\n", clock.raceTime(), 1000.0 * lastFrame,
                   renderer.resolution.scale());
  }
  if (trace) std::fclose(trace);
  const double cpuPerFrame =
      frameMs.empty() ? 0.0 : (processCpuMs() - cpuStart) / static_cast<double>(frameMs.size());
  driving_bot::holdKeys(driving_bot::Keys{});
  const double medianMs = percentile(frameMs, 0.5);
  const double slowMs = percentile(frameMs, 0.95);  // the 5th percentile of the frame rate
  const double passMs = fullscreenPassMs(renderer, 60);
  // A new record ends its line without a break.
  std::printf("\nrace: %s after %.1f s of race, %zu frames\n",
              clock.finished     ? "finished"
              : vehicle->crashed ? "CRASHED"
                                 : "stopped",
              clock.raceTime(), frameMs.size());
  std::printf("race fps: median %.1f, 5th percentile %.1f, average scale %.2f\n",
              medianMs > 0 ? 1000.0 / medianMs : 0.0, slowMs > 0 ? 1000.0 / slowMs : 0.0,
              renderer.resolution.averageScale());
  std::printf(
      "race frame: median %.1f ms = %.1f full-screen passes of %.2f ms; processor time %.1f ms a frame\n",
      medianMs, passMs > 0 ? medianMs / passMs : 0.0, passMs, cpuPerFrame);
  const double framesDrawn = std::max<double>(1.0, static_cast<double>(frameMs.size()));
  std::printf(
      "race speed-ups: shadow map kept in %ld frames; %.1f runs of triangles a frame drawn without the "
      "shadow read\n",
      renderer.keptShadowMap().framesKept,
      static_cast<double>(renderer.viewCulling().runsBeyondLight) / framesDrawn);
  std::printf(
      "race memory: %ld MB resident at the end, %ld MB at most during the race, %ld MB at most since the "
      "start; freed memory handed back %d times\n",
      statusMb("VmRSS:"), mostInRace, statusMb("VmHWM:"), freedMemory.handBacks);
}

// The quickest of `repeats` runs of `draw`, each finished with glFinish, in ms.
template <typename Draw>
double quickestMs(std::vector<double>& runs, Draw draw) {
  const auto start = std::chrono::steady_clock::now();
  draw();
  glFinish();
  runs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  return *std::min_element(runs.begin(), runs.end());
}

struct PassTimes {
  double frame = 0;              // the whole frame, swap included
  double noShadows = 0;          // without the shadow pass
  double sceneOnly = 0;          // without shadow pass and post chain: the scene pass and the swap
  double postChain = 0;          // the post chain alone, into the window
  double cpuPerFrame = 0;        // processor time of all threads for a whole frame
  double fragmentsPerPixel = 0;  // fragments the scene pass let through the depth test, per window pixel
};

// Times the frames the renderer draws while the world moves on by `step` before each: the whole frame,
// then the same pose without shadow pass and without post chain, and the post chain alone, `repeats` times.
template <typename Step>
PassTimes timePasses(Renderer& renderer, int repeats, Step step) {
  Config& cfg = config();
  std::vector<double> frame, noShadows, sceneOnly, post, cpu;
  PassTimes t;
  for (int i = 0; i < repeats; ++i) {
    step();
    const double cpuStart = processCpuMs();
    t.frame = quickestMs(frame, [&] { renderer.renderFrame(); });
    cpu.push_back(processCpuMs() - cpuStart);
    cfg.shadowSwitch = false;
    t.noShadows = quickestMs(noShadows, [&] { renderer.renderFrame(); });
    cfg.bloom = false;
    GLuint query = 0;
    glGenQueries(1, &query);
    glBeginQuery(GL_SAMPLES_PASSED, query);
    t.sceneOnly = quickestMs(sceneOnly, [&] { renderer.renderFrame(); });
    glEndQuery(GL_SAMPLES_PASSED);
    GLuint fragments = 0;
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &fragments);
    glDeleteQueries(1, &query);
    t.fragmentsPerPixel = static_cast<double>(fragments) / (renderer.width * renderer.height);
    cfg.bloom = true;
    cfg.shadowSwitch = true;
    t.postChain =
        quickestMs(post, [&] { renderer.postChain().draw(renderer.sceneColorTex, renderer.speed, 0); });
  }
  t.cpuPerFrame = *std::min_element(cpu.begin(), cpu.end());
  return t;
}

// The bot races both laps on a clock of 60 steady frames a second without drawing, at full size with
// every effect on; at `views` moments spread over the race, `view` gets the race time, the scooter and
// the step that drives on by one frame. Returns the number of views.
template <typename View>
int atRaceViews(Renderer& renderer, int views, View view) {
  Config fullSize = config();
  fullSize.resolutionMode = ResolutionMode::full;
  renderer.resolution = ResolutionScale(fullSize);
  config().bloom = true;
  config().shadowSwitch = true;
  startFirstRace(renderer);
  glfw2::injectedInput().active = true;
  auto* vehicle = static_cast<PlayerVehicle*>(renderer.scene->group("rollerman"));
  driving_bot::DrivingBot bot(driving_bot::readCoursePath(config().modelFolder + "course_path.txt"));
  FrameClock& clock = *renderer.frameClock;
  constexpr double kFrame = 1.0 / 60.0;
  constexpr double kRaceSeconds = 88.0;  // about the bot's two laps
  double now = 0;
  auto step = [&] {
    now += kFrame;
    driving_bot::holdKeys(bot.drive(driving_bot::viewBefore(*vehicle, clock, now)));
    glfw2::injectTime(now);
    renderer.scene->update(clock, renderer.width, renderer.height);
    renderer.speed = vehicle->speed;
  };
  int viewsDrawn = 0;
  while (!clock.finished && !vehicle->crashed && viewsDrawn < views) {
    step();
    if (now < kRaceSeconds * (viewsDrawn + 0.5) / views) continue;
    view(now, *vehicle, step);
    ++viewsDrawn;
  }
  driving_bot::holdKeys(driving_bot::Keys{});
  return viewsDrawn;
}

void raceViews(Renderer& renderer, int views) {
  PassTimes sum;
  const int viewsDrawn =
      atRaceViews(renderer, views, [&](double now, const PlayerVehicle& vehicle, auto step) {
        const PassTimes v = timePasses(renderer, 6, step);
        std::printf("view at %5.1f s, speed %.2f: frame %5.1f ms, cpu %5.1f ms, %.2f lit fragments a pixel\n",
                    now, vehicle.speed, v.frame, v.cpuPerFrame, v.fragmentsPerPixel);
        sum.frame += v.frame;
        sum.noShadows += v.noShadows;
        sum.sceneOnly += v.sceneOnly;
        sum.postChain += v.postChain;
        sum.cpuPerFrame += v.cpuPerFrame;
        sum.fragmentsPerPixel += v.fragmentsPerPixel;
      });
  if (viewsDrawn == 0) return;
  const double n = viewsDrawn;
  const double passMs = fullscreenPassMs(renderer, 30);
  std::printf("race views: %d, full size, quickest of 6 each, averaged (ms):\n", viewsDrawn);
  std::printf("  frame %.1f (%.0f fps) = shadow pass %.1f + scene pass and swap %.1f + post chain %.1f\n",
              sum.frame / n, 1000.0 * n / sum.frame, (sum.frame - sum.noShadows) / n, sum.sceneOnly / n,
              (sum.noShadows - sum.sceneOnly) / n);
  std::printf("  post chain alone %.1f; processor time %.1f a frame; full-screen pass %.2f\n",
              sum.postChain / n, sum.cpuPerFrame / n, passMs);
}

// What each model costs the scene pass over the race's views, the costliest first.
void nodeCosts(Renderer& renderer, int views) {
  constexpr int kFramesPerView = 4;
  NodeCosts costs;
  const int viewsDrawn = atRaceViews(renderer, views, [&](double, const PlayerVehicle&, auto step) {
    // The rasteriser compiles code for each new program and state at its first draw: not the nodes' cost.
    renderer.renderFrame();
    renderer.nodeCosts = &costs;
    for (int i = 0; i < kFramesPerView; ++i) {
      step();
      renderer.renderFrame();
    }
    renderer.nodeCosts = nullptr;
  });
  const double frames = viewsDrawn * kFramesPerView;
  if (frames == 0) return;
  std::vector<std::pair<std::string, NodeCosts::Cost>> rows(costs.byModel.begin(), costs.byModel.end());
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second.ms > b.second.ms; });
  std::printf("node costs: %d views, full size, per frame, each model's draws waited for on their own:\n",
              viewsDrawn);
  std::printf("  %-22s %9s %8s %12s %10s %16s\n", "model", "triangles", "ms", "fragments", "blocks",
              "pixels shaded/passed");
  for (const auto& [model, cost] : rows) {
    const double shadedPerPassed = cost.fragments > 0 ? 16.0 * cost.blocks / cost.fragments : 0.0;
    std::printf("  %-22s %9d %8.2f %12.0f %10.0f %16.1f\n", model.c_str(), cost.triangles, cost.ms / frames,
                cost.fragments / frames, cost.blocks / frames, cost.blocks < 0 ? -1.0 : shadedPerPassed);
  }
}

// Counts the work of one whole frame at each race view under callgrind (started with instrumentation off),
// dumped in parts: the whole frame, then the same pose without the post chain, then without the shadow pass.
void raceWork(Renderer& renderer, int views) {
  Config& cfg = config();
  atRaceViews(renderer, views, [&](double, const PlayerVehicle&, auto step) {
    renderer.renderFrame();
    glFinish();
    step();
    auto counted = [&](const char* part) {
      renderer.renderFrame();
      glFinish();
      CALLGRIND_START_INSTRUMENTATION;
      renderer.renderFrame();
      glFinish();
      CALLGRIND_STOP_INSTRUMENTATION;
      CALLGRIND_DUMP_STATS_AT(part);
    };
    counted("frame");
    cfg.bloom = false;
    counted("nopost");
    cfg.shadowSwitch = false;
    counted("noshadow");
    cfg.bloom = true;
    cfg.shadowSwitch = true;
  });
}

}  // namespace

int main(int argc, char** argv) {
  // "--fullscreen-pass": only the yardstick, as "fullscreen pass median ms: T".
  bool yardstickOnly = argc > 1 && std::string(argv[1]) == "--fullscreen-pass";
  int frames = argc > 1 && !yardstickOnly ? std::atoi(argv[1]) : 60;
  Renderer* renderer = startUp();
  if (!renderer) return 1;
  if (argc > 2 && std::string(argv[1]) == "--top-speed") {
    topSpeed(*renderer, std::atof(argv[2]));
    return 0;
  }
  if (argc > 1 && std::string(argv[1]) == "--race-views") {
    raceViews(*renderer, argc > 2 ? std::atoi(argv[2]) : 16);
    return 0;
  }
  if (argc > 1 && std::string(argv[1]) == "--race-work") {
    raceWork(*renderer, argc > 2 ? std::atoi(argv[2]) : 4);
    return 0;
  }
  if (argc > 1 && std::string(argv[1]) == "--node-costs") {
    nodeCosts(*renderer, argc > 2 ? std::atoi(argv[2]) : 16);
    return 0;
  }
  if (argc > 1 && std::string(argv[1]) == "--race") {
    race(*renderer, argc > 2 ? std::atof(argv[2]) : 600.0);
    return 0;
  }
  if (yardstickOnly) {
    std::printf("fullscreen pass median ms: %.3f\n", fullscreenPassMs(*renderer, 60));
    std::printf("half-size stretch median ms: %.3f\n", stretchMs(*renderer, 60));
    return 0;
  }
  Config& cfg = config();
  renderer->speed = 0.5f;

  // A best run's ghost 4 units ahead of the scooter, for the setting that shows it.
  std::vector<Matrix4> ghostAhead;
  const Group* scooter = renderer->scene->group("rollerman");
  for (size_t n = 0; n < renderer->ghostPass.looks.size(); ++n)
    ghostAhead.push_back(glm::translate(Matrix4(1.0f), Vector3(0, 0, -4)) * scooter->nodes[n]->model);
  const std::vector<Matrix4> noGhost;

  struct Setting {
    const char* name;
    bool bloom;
    bool shadows;
    bool ghost = false;
  };
  const Setting settings[] = {{"scene only", false, false},
                              {"scene + shadows", false, true},
                              {"scene + bloom", true, false},
                              {"scene + shadows + bloom (start state)", true, true},
                              {"start state + ghost", true, true, true}};
  for (const Setting& s : settings) {
    cfg.bloom = s.bloom;
    cfg.shadowSwitch = s.shadows;
    renderer->ghostPass.models = s.ghost ? &ghostAhead : &noGhost;
    timeFrames(*renderer, 5);  // warm up
    const unsigned ghostFrames = renderer->ghostPass.framesDrawn;
    Figures f = timeFrames(*renderer, frames);
    std::printf("%-40s median %6.1f ms  p90 %6.1f ms  (%.0f fps)  cpu %6.1f ms/frame", s.name, f.median,
                f.p90, 1000.0 / f.median, f.cpuPerFrame);
    if (s.ghost) std::printf("  (ghost in %u frames)", renderer->ghostPass.framesDrawn - ghostFrames);
    std::printf("\n");
  }
  // The same view at full size while coasting and at top speed: the speed blur's cost must not grow with
  // the speed.
  renderer->ghostPass.models = &noGhost;
  cfg.bloom = true;
  cfg.shadowSwitch = true;
  Config fullSize = cfg;
  fullSize.resolutionMode = ResolutionMode::full;
  renderer->resolution = ResolutionScale(fullSize);
  for (float speed : {0.05f, 0.4f, 1.5f}) {
    renderer->speed = speed;
    timeFrames(*renderer, 5);
    Figures f = timeFrames(*renderer, frames);
    std::printf(
        "start state at speed %.2f%19s median %6.1f ms  p90 %6.1f ms  (%.0f fps)  cpu %6.1f ms/frame\n",
        speed, "", f.median, f.p90, 1000.0 / f.median, f.cpuPerFrame);
  }
  renderer->speed = 0.5f;

  // The start state with the 3D picture at fixed scales: what is left at small scales does not shrink with
  // the pixel count (geometry, the stretch over the window, the fixed costs of a pass). No ghost: the start
  // state has none.
  for (float scale : {0.95f, 0.75f, 0.6f, 0.5f}) {
    Config fixed = cfg;
    fixed.resolutionMode = ResolutionMode::fixed;
    fixed.resolutionScale = scale;
    renderer->resolution = ResolutionScale(fixed);
    timeFrames(*renderer, 5);
    Figures f = timeFrames(*renderer, frames);
    std::printf(
        "start state at scale %.2f%18s median %6.1f ms  p90 %6.1f ms  (%.0f fps)  cpu %6.1f ms/frame\n",
        scale, "", f.median, f.p90, 1000.0 / f.median, f.cpuPerFrame);
  }
  return 0;
}
