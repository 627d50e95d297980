// Races two laps of the shipped course with the driving bot, through injected keys as a player would,
// and prints the lap and total times and what one frame update costs. No window and no sound device.
//
//   bench_bot [frames per second = 60] [speed limit = 1.0]
//
// Runs in a scratch folder tree of its own, so the real record is never read or written.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/frame_clock.h"
#include "game/player_vehicle.h"
#include "platform/config.h"
#include "platform/glfw2/glfw2.h"
#include "scene/course_assembly.h"
#include "scene/scene.h"
#include "scene/scene_node.h"
#include "support/bot_keys.h"
#include "support/driving_bot.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kRaceLimit = 8 * 60;  // seconds of race before giving up

std::string shipped(const char* folder) {
  return std::string(HQ_SOURCE_DIR) + "/data/Harrowquill2/" + folder + "/";
}

}  // namespace

int main(int argc, char** argv) {
  double framesPerSecond = argc > 1 ? std::atof(argv[1]) : 60.0;
  driving_bot::Tuning tuning;
  if (argc > 2) tuning.speedLimit = static_cast<float>(std::atof(argv[2]));
  if (framesPerSecond <= 0) {
    std::fprintf(stderr, "usage: bench_bot [frames per second] [speed limit]\n");
    return 2;
  }

  char name[] = "/tmp/hq-bench-bot-XXXXXX";
  fs::path root = mkdtemp(name);
  fs::create_directories(root / "bin");
  fs::create_directories(root / "Harrowquill2");
  std::ofstream(root / "Harrowquill2" / "record.txt") << "0:0:0";
  fs::current_path(root / "bin");

  setenv("ALSOFT_DRIVERS", "null", 0);
  config().modelFolder = shipped("models");
  config().soundFolder = shipped("sounds");
  Clock::time_point buildStart = Clock::now();
  Scene* scene = buildCourseScene(CourseTextures{}, 800, 600);
  double buildSeconds = std::chrono::duration<double>(Clock::now() - buildStart).count();
  auto* vehicle = static_cast<PlayerVehicle*>(scene->group("rollerman"));
  FrameClock frameClock;
  glfw2::injectTime(0);
  glfw2::injectedInput().active = true;

  driving_bot::DrivingBot bot(driving_bot::readCoursePath(shipped("models") + "course_path.txt"), tuning);
  std::printf("course built in %.2f s; racing at %.0f frames per second, speed limit %.2f\n", buildSeconds,
              framesPerSecond, tuning.speedLimit);
  std::fflush(stdout);
  double frameSeconds = 1.0 / framesPerSecond;
  long frames = 0;
  double updateSeconds = 0;
  while (frames * frameSeconds < kRaceLimit && !frameClock.finished && !vehicle->crashed) {
    driving_bot::holdKeys(
        bot.drive(driving_bot::View{vehicle->nodes[0]->model, static_cast<float>(frameSeconds)}));
    glfw2::injectTime(glfw2::injectedInput().time + frameSeconds);
    Clock::time_point start = Clock::now();
    scene->update(frameClock, 800, 600);  // prints the lap and total lines itself
    updateSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    ++frames;
  }
  std::printf("\n%s after %ld frames (%.2f s of race); %d flips; at most %.2f units off the line\n",
              frameClock.finished ? "finished"
              : vehicle->crashed  ? "CRASHED"
                                  : "gave up",
              frames, frames * frameSeconds, bot.flipsDone(), bot.worstOffset());
  std::printf("frame update: %.3f ms on average\n", 1000.0 * updateSeconds / static_cast<double>(frames));
  fs::current_path(root.parent_path());
  std::error_code ignored;
  fs::remove_all(root, ignored);
  return frameClock.finished && !vehicle->crashed ? 0 : 1;
}
