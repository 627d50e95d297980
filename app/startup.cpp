#include "app/startup.h"

#include <IL/il.h>
#include <malloc.h>

#include <cstdio>
#include <vector>

#include "app/config_file.h"
#include "assets/cache_file.h"
#include "assets/program_cache.h"
#include "game/chosen_course.h"
#include "game/frame_clock.h"
#include "game/ghost.h"
#include "game/ghost_file.h"
#include "game/race.h"
#include "platform/glfw2/glfw2.h"
#include "render/renderer.h"
#include "scene/course_assembly.h"
#include "scene/group.h"
#include "scene/scene.h"

namespace {

constexpr const char* kPhongPath = "../Harrowquill2/shader/phong";

// Mesa's software renderer allocates and frees large buffers every frame; without this glibc hands them
// back to the system each time and frame times swing between a fast and a slow state.
void keepFrameBuffersMapped() {
  mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
  mallopt(M_TOP_PAD, 64 * 1024 * 1024);
}

// Decoded images and models, file buffers and the like are freed by now, but the thresholds above keep
// glibc from ever handing the space back; the frame loop's own buffers come after this and stay.
void giveBackStartUpMemory() {
  malloc_trim(0);
}

// The ghost borrows the look of the scooter's wheels, body and rider and is placed by the frame update.
void showBestRunsGhost(Renderer& renderer) {
  auto* ghost = new Ghost();
  ghost->load(config().ghostPath.c_str(), config().recordPath.c_str());
  renderer.frameClock->ghost = ghost;
  const Group* scooter = renderer.scene->group("rollerman");
  for (int n = 0; n < kGhostNodes; ++n)
    renderer.ghostPass.looks.push_back(scooter->nodes[static_cast<size_t>(n)]);
  renderer.ghostPass.models = &ghost->models;
}

}  // namespace

Renderer* startUp() {
  keepFrameBuffersMapped();
  Config& cfg = config();
  readConfig(cfg);
  applyWindowSizeFallback(cfg);
  static CourseStore courses;  // a course made in a temporary folder is removed at exit
  std::vector<glm::vec2> centreLine;
  prepareChosenCourse(cfg, courses, centreLine);
  startLoadingCourseModels();  // on the other core, while the window and the programs come up

  programCache().folder = kGameCacheFolder;
  auto* renderer = new Renderer();
  if (!renderer->init(cfg.width, cfg.height)) {
    finishLoadingCourseModels();
    return nullptr;
  }

  auto* phong = new ShaderProgram(kPhongPath);
  glBindFragDataLocation(phong->program, 0, "out_color");
  phong->link();
  renderer->phongProgram = phong;

  ilInit();
  renderer->scene = assembleCourse(*phong, renderer->width, renderer->height);
  releaseDrawingAttributes(*renderer->scene);

  auto* clock = new FrameClock();
  if (!centreLine.empty()) clock->lapProgress.line = centreLine;
  clock->lastTime = static_cast<float>(glfw2::glfwGetTime());
  renderer->frameClock = clock;
  if (cfg.ghost) showBestRunsGhost(*renderer);
  giveBackStartUpMemory();
  return renderer;
}

void startFirstRace(Renderer& renderer) {
  std::printf("---NEW RACE---\n");
  glfw2::glfwSetTime(0.0);
  renderer.frameClock->lastTime = 0;
}
