// Harrowquill: start-up, the main loop, and the end of the process.
#include <cstdio>

#include "app/freed_memory.h"
#include "app/startup.h"
#include "assets/cache_file.h"
#include "game/frame_clock.h"
#include "game/player_vehicle.h"
#include "platform/glfw2/glfw2.h"
#include "render/renderer.h"
#include "scene/scene.h"

int main() {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);

  // Initialisation.
  Renderer* renderer = startUp();
  if (!renderer) return 1;
  startFirstRace(*renderer);

  // Main loop: one frame, one update, until the window system closes the window.
  FrameClock& clock = *renderer->frameClock;
  FreedMemory freedMemory;
  while (glfw2::glfwGetWindowParam(glfw2::param::opened)) {
    renderer->renderFrame();
    renderer->scene->update(clock, renderer->width, renderer->height);
    // Until the first driving frame there is no vehicle to follow; the blur keeps its last strength.
    if (clock.vehicle) renderer->speed = clock.vehicle->speed;
    freedMemory.afterFrame(clock.raceTime(), renderer->resolution.changeCount());
  }
  // Every cache file this run used is marked by now.
  removeUnusedCacheFiles(kGameCacheFolder, kUnusedCacheDays);
  return 0;
}
