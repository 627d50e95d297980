// Starts the game as main does, in the working folder it is started in (bin/ beside Harrowquill2/),
// but with the driving bot at the keys and the clock stepped by exactly 1/60 s per frame, so the same
// moments come out at any machine speed. Saves these frames as binary PPM files in the given folder:
//   midlap.ppm     the slalom between the obstacles, under the ceiling
//   flip.ppm       the first flip, the scooter on its side
//   lap.ppm        the lap sign just after the first pass through the gate, before the ceiling hides it
//   finish.ppm     after two laps, the camera circling, the record sign up
//   explosion.ppm  a new race (R), straight into the first obstacle, a few frames into the fireball
//   ghost.ppm      another new race, against the ghost of the record set above, which drives off ahead
// Only frames near a shot are drawn; the others run the frame update alone.
//
//   bot_shots <output folder>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/startup.h"
#include "game/frame_clock.h"
#include "game/player_vehicle.h"
#include "platform/config.h"
#include "platform/glfw2/glfw2.h"
#include "render/renderer.h"
#include "scene/scene.h"
#include "scene/scene_node.h"
#include "support/bot_keys.h"
#include "support/driving_bot.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kFramesDrawnBefore = 3;  // warm-up frames drawn ahead of a shot
constexpr long kMidLapPoint = 380;     // reference-line points from the start: the slalom
constexpr int kFinishFrames = 40;      // frames of circling after the finish
constexpr int kExplosionFrames = 6;    // frames of growth after the crash
constexpr int kGhostLead = 30;         // frames the scooter waits while the ghost drives off
constexpr int kGhostTurn = 7;      // frames of turning right on the spot, to see the ghost beside the rider
constexpr int kGhostFrames = 150;  // frames of driving before the ghost shot

Renderer* renderer = nullptr;
std::string shotFile;  // set while the next swap is to be saved

void saveFrame() {
  if (shotFile.empty()) return;
  int w = renderer->width, h = renderer->height;
  std::vector<unsigned char> rgb(static_cast<size_t>(3 * w * h));
  GLint framebuffer = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, static_cast<GLuint>(framebuffer));
  std::ofstream out(shotFile, std::ios::binary);
  out << "P6\n" << w << " " << h << "\n255\n";
  // OpenGL's rows run bottom up.
  for (int y = h - 1; y >= 0; --y)
    out.write(reinterpret_cast<const char*>(&rgb[static_cast<size_t>(3 * w * y)]), 3 * w);
  std::printf("saved %s\n", shotFile.c_str());
  shotFile.clear();
}

// One pass of the main loop at the next clock tick; drawn only when asked.
void frame(bool draw) {
  glfw2::injectTime(glfw2::injectedInput().time + kFrame);
  if (draw) renderer->renderFrame();
  renderer->scene->update(*renderer->frameClock, renderer->width, renderer->height);
  if (renderer->frameClock->vehicle) renderer->speed = renderer->frameClock->vehicle->speed;
}

// Draws a few frames and saves the last.
void shoot(const std::string& file) {
  for (int i = 0; i < kFramesDrawnBefore; ++i) frame(true);
  shotFile = file;
  frame(true);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bot_shots <output folder>\n");
    return 2;
  }
  std::string folder = std::string(argv[1]) + "/";
  renderer = startUp();
  if (!renderer) return 1;
  glfw2::setBeforeSwap(&saveFrame);
  glfw2::injectTime(0);
  glfw2::injectedInput().active = true;
  startFirstRace(*renderer);

  FrameClock& clock = *renderer->frameClock;
  auto* vehicle = static_cast<PlayerVehicle*>(renderer->scene->group("rollerman"));
  const std::string& courseFolder =
      config().courseFolder.empty() ? config().modelFolder : config().courseFolder;
  driving_bot::DrivingBot bot(driving_bot::readCoursePath(courseFolder + "course_path.txt"));
  // Upcoming shots during the race, in the order they come.
  bool midLapDone = false, flipDone = false, lapDone = false;
  while (!clock.finished && !vehicle->crashed) {
    driving_bot::holdKeys(
        bot.drive(driving_bot::viewBefore(*vehicle, clock, glfw2::injectedInput().time + kFrame)));
    // On its side: the axle points straight up or down.
    bool onItsSide = std::fabs(vehicle->nodes[0]->model[0][1]) > 0.97f;
    if (!flipDone && onItsSide) {
      shotFile = folder + "flip.ppm";
      frame(true);
      flipDone = true;
    } else if (!midLapDone && bot.progress() >= kMidLapPoint) {
      shoot(folder + "midlap.ppm");
      midLapDone = true;
    } else if (!lapDone && clock.lapSignShown && clock.lapSignTimer > 0.3f) {
      shoot(folder + "lap.ppm");
      lapDone = true;
    } else {
      frame(false);
    }
  }
  driving_bot::holdKeys(driving_bot::Keys{});
  if (vehicle->crashed) {
    std::printf("the bot crashed after %ld points of the line\n", bot.progress());
    return 1;
  }
  for (int i = 0; i < kFinishFrames - kFramesDrawnBefore - 1; ++i) frame(false);
  shoot(folder + "finish.ppm");

  // A new race, and straight on into the first obstacle.
  glfw2::injectKey('R', true);
  frame(false);
  glfw2::injectKey('R', false);
  frame(false);
  glfw2::injectKey('W', true);
  for (int i = 0; i < 6000 && !vehicle->crashed; ++i) frame(false);
  glfw2::injectKey('W', false);
  if (!vehicle->crashed) {
    std::printf("the scooter passed the first obstacle\n");
    return 1;
  }
  for (int i = 0; i < kExplosionFrames - kFramesDrawnBefore - 1; ++i) frame(false);
  shoot(folder + "explosion.ppm");

  // A new race against the ghost of the record: it drives off while the scooter waits and turns aside.
  glfw2::injectKey('R', true);
  frame(false);
  glfw2::injectKey('R', false);
  for (int i = 0; i < kGhostLead; ++i) {
    glfw2::injectKey('D', i < kGhostTurn);
    frame(false);
  }
  glfw2::injectKey('W', true);
  for (int i = 0; i < kGhostFrames - kFramesDrawnBefore - 1; ++i) frame(false);
  shoot(folder + "ghost.ppm");
  return 0;
}
