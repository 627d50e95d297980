// Harrowquill: start-up, the main loop, and the end of the process.
#include <malloc.h>

#include <cstdio>

#include "app/config.h"
#include "platform/glfw2/glfw2.h"
#include "render/renderer.h"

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

  std::printf("---NEW RACE---\n");
  glfw2::glfwSetTime(0.0);

  // Main loop.
  while (glfw2::glfwGetWindowParam(glfw2::GLFW_OPENED)) {
    renderer->renderFrame();
  }
  return 0;
}
