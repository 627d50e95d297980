// Races two laps of the shipped course with the driving bot, through injected keys as a player would,
// and prints the race clock at the finish, the flips and what one frame update costs. No window and no
// sound device.
//
//   bench_bot                      the table: every frame rate from 20 to 2000 per second, and uneven
//                                  frames of 5 and 30 ms in turn
//   bench_bot [frames per second] [speed limit = 1.0]     one race
//
// Runs in a scratch folder tree of its own, so the real record is never read or written.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/frame_clock.h"
#include "game/player_vehicle.h"
#include "game/race.h"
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

// Frame times in turn, seconds.
struct Pace {
  std::string name;
  std::vector<double> frames;
};

struct Result {
  long frames = 0;
  double wallSeconds = 0;  // the frames' times added up
  float raceSeconds = 0;   // the race clock where the race stopped
  int flips = 0;
  float worstOffset = 0;
  bool finished = false;
  bool crashed = false;
  double updateMilliseconds = 0;  // one frame update, on average
};

Result race(Scene& scene, FrameClock& frameClock, const Pace& pace, const driving_bot::Tuning& tuning) {
  auto* vehicle = static_cast<PlayerVehicle*>(scene.group("rollerman"));
  startNewRace(frameClock, scene);
  glfw2::injectTime(0);
  driving_bot::DrivingBot bot(driving_bot::readCoursePath(shipped("models") + "course_path.txt"), tuning);
  Result result;
  double updateSeconds = 0;
  while (result.wallSeconds < kRaceLimit && !frameClock.finished && !vehicle->crashed) {
    const double frame = pace.frames[static_cast<size_t>(result.frames) % pace.frames.size()];
    const double next = glfw2::injectedInput().time + frame;
    driving_bot::holdKeys(bot.drive(driving_bot::viewBefore(*vehicle, frameClock, next)));
    glfw2::injectTime(next);
    Clock::time_point start = Clock::now();
    scene.update(frameClock, 800, 600);  // prints the lap and total lines itself
    updateSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    result.wallSeconds += frame;
    ++result.frames;
  }
  driving_bot::holdKeys(driving_bot::Keys{});
  result.raceSeconds = frameClock.raceTime();
  result.flips = bot.flipsDone();
  result.worstOffset = bot.worstOffset();
  result.finished = frameClock.finished;
  result.crashed = vehicle->crashed;
  result.updateMilliseconds = 1000.0 * updateSeconds / static_cast<double>(result.frames);
  return result;
}

const char* outcome(const Result& r) {
  return r.finished && !r.crashed ? "finished" : r.crashed ? "CRASHED" : "gave up";
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<Pace> paces;
  driving_bot::Tuning tuning;
  if (argc > 1) {
    double framesPerSecond = std::atof(argv[1]);
    if (framesPerSecond <= 0) {
      std::fprintf(stderr, "usage: bench_bot [frames per second] [speed limit]\n");
      return 2;
    }
    paces.push_back({argv[1], {1.0 / framesPerSecond}});
    if (argc > 2) tuning.speedLimit = static_cast<float>(std::atof(argv[2]));
  } else {
    for (int rate : {20, 30, 60, 144, 240, 500, 1000, 2000})
      paces.push_back({std::to_string(rate), {1.0 / rate}});
    paces.push_back({"5/30 ms", {0.005, 0.030}});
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
  FrameClock frameClock;
  glfw2::injectedInput().active = true;
  std::printf("course built in %.2f s; speed limit %.2f\n", buildSeconds, tuning.speedLimit);
  std::fflush(stdout);

  std::vector<Result> results;
  for (const Pace& pace : paces) {
    results.push_back(race(*scene, frameClock, pace, tuning));
    std::fflush(stdout);
  }

  std::printf("\n\n%-10s %-9s %9s %10s %6s %9s %11s\n", "frames/s", "outcome", "frames", "race (s)", "flips",
              "off line", "update (ms)");
  bool allFinished = true;
  for (size_t n = 0; n < paces.size(); ++n) {
    const Result& r = results[n];
    std::printf("%-10s %-9s %9ld %10.2f %6d %9.2f %11.3f\n", paces[n].name.c_str(), outcome(r), r.frames,
                r.raceSeconds, r.flips, r.worstOffset, r.updateMilliseconds);
    allFinished = allFinished && r.finished && !r.crashed;
  }
  fs::current_path(root.parent_path());
  std::error_code ignored;
  fs::remove_all(root, ignored);
  return allFinished ? 0 : 1;
}
