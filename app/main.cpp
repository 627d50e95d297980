// Harrowquill: start-up, the main loop, and the end of the process.
#include <IL/il.h>
#include <malloc.h>

#include <cstdio>

#include "app/config.h"
#include "game/frame_clock.h"
#include "game/player_vehicle.h"
#include "platform/glfw2/glfw2.h"
#include "render/renderer.h"
#include "scene/course_assembly.h"
#include "scene/scene.h"

namespace {

// Mesa's software renderer allocates and frees large buffers every frame; without this glibc hands them
// back to the system each time and frame times swing between a fast and a slow state.
void keepFrameBuffersMapped() {
  mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
  mallopt(M_TOP_PAD, 64 * 1024 * 1024);
}

}  // namespace

int main() {
  keepFrameBuffersMapped();
  std::setvbuf(stdout, nullptr, _IOLBF, 0);

  // Initialisation.
  Config& cfg = config();
  readConfig(cfg);
  applyWindowSizeFallback(cfg);

  auto* renderer = new Renderer();
  if (!renderer->init(cfg.width, cfg.height)) return 1;

  auto* phong = new ShaderProgram("../Harrowquill2/shader/phong");
  glBindFragDataLocation(phong->program, 0, "out_color");
  phong->link();
  renderer->phongProgram = phong;

  ilInit();
  renderer->scene = assembleCourse(*phong, renderer->width, renderer->height);

  auto* clock = new FrameClock();
  clock->lastTime = static_cast<float>(glfw2::glfwGetTime());
  renderer->frameClock = clock;

  std::printf("---NEW RACE---\n");
  // The race clock starts with the first frame, however long loading took.
  glfw2::glfwSetTime(0.0);
  clock->lastTime = 0;

  // Main loop.
  while (glfw2::glfwGetWindowParam(glfw2::GLFW_OPENED)) {
    renderer->renderFrame();
    renderer->scene->update(*clock, renderer->width, renderer->height);
    // Until the first driving frame there is no vehicle to follow; the blur keeps its last strength.
    if (clock->vehicle) renderer->speed = clock->vehicle->speed;
  }
  return 0;
}
