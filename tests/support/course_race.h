// One race of the driving bot on a course made from a seed, in a child process of its own: the course is
// made by the game's course store in a scratch folder tree, the scene built as the game builds it (without
// GL), and the bot drives two laps through injected keys at a fixed frame time. The child's memory and
// any crash stay its own; the parent gets the figures.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "game/chosen_course.h"
#include "game/course_store.h"
#include "game/frame_clock.h"
#include "game/ghost.h"
#include "game/player_vehicle.h"
#include "platform/config.h"
#include "platform/glfw2/glfw2.h"
#include "scene/course_assembly.h"
#include "scene/scene.h"
#include "scene/scene_node.h"
#include "support/bot_keys.h"
#include "support/driving_bot.h"

namespace course_race {

struct Result {
  bool ran = false;  // the child reported back
  bool finished = false;
  bool crashed = false;
  int flips = 0;
  long frames = 0;
  double lapLength = 0.0;      // world units
  double raceSeconds = 0.0;    // race clock at the finish (or when it stopped)
  double makingSeconds = 0.0;  // generator and files
  double buildSeconds = 0.0;   // loading the scene
  float worstOffset = 0.0f;
  float stoppedY = 0.0f;
  long progress = 0;
  double stoppedAt = 0.0;  // arc length of the lap from its start straight's beginning, where it stopped
};

constexpr double kRaceLimit = 10 * 60;  // seconds of race before giving up

inline std::string shippedFolder(const char* folder) {
  return std::string(HQ_SOURCE_DIR) + "/data/Harrowquill2/" + folder + "/";
}

// In the child: everything, in the game folder tree `tree` (bin/ and Harrowquill2/), or in a scratch tree
// that is removed afterwards. The course is chosen, made and checked as start-up does.
inline Result raceHere(uint32_t seed, double frameSeconds, const std::string& tree = "") {
  namespace fs = std::filesystem;
  using Clock = std::chrono::steady_clock;
  Result result;
  fs::path root = tree;
  if (tree.empty()) {
    std::string name = (fs::temp_directory_path() / "hq-course-race-XXXXXX").string();
    root = mkdtemp(name.data());
  }
  fs::create_directories(root / "bin");
  fs::create_directories(root / "Harrowquill2");
  fs::current_path(root / "bin");

  std::FILE* quiet = std::freopen("/dev/null", "w", stdout);  // the game's own lines
  CourseStore store;
  Config& cfg = config();
  cfg.course = CourseChoice::seeded;
  cfg.courseSeed = seed;
  std::vector<glm::vec2> centreLine;
  if (prepareChosenCourse(cfg, store, centreLine) && !store.temporary) {
    result.makingSeconds = store.makingSeconds;
    result.lapLength = store.length;
    setenv("ALSOFT_DRIVERS", "null", 0);
    cfg.modelFolder = shippedFolder("models");
    cfg.soundFolder = shippedFolder("sounds");
    Clock::time_point buildStart = Clock::now();
    Scene* scene = buildCourseScene(CourseTextures{}, 800, 600);
    result.buildSeconds = std::chrono::duration<double>(Clock::now() - buildStart).count();
    auto* vehicle = static_cast<PlayerVehicle*>(scene->group("rollerman"));
    FrameClock clock;
    clock.lapProgress.line = centreLine;
    Ghost ghost;  // the course's best run, loaded and kept as the game does
    ghost.load(cfg.ghostPath.c_str(), cfg.recordPath.c_str());
    clock.ghost = &ghost;
    glfw2::injectTime(0);
    glfw2::injectedInput().active = true;
    driving_bot::DrivingBot bot(driving_bot::readCoursePath(store.folder + "course_path.txt"));
    while (result.frames * frameSeconds < kRaceLimit && !clock.finished && !vehicle->crashed) {
      const double frameEnd = glfw2::injectedInput().time + frameSeconds;
      driving_bot::holdKeys(bot.drive(driving_bot::viewBefore(*vehicle, clock, frameEnd)));
      glfw2::injectTime(frameEnd);
      scene->update(clock, 800, 600);
      ++result.frames;
    }
    result.ran = true;
    result.finished = clock.finished;
    result.crashed = vehicle->crashed;
    result.flips = bot.flipsDone();
    result.worstOffset = bot.worstOffset();
    glm::vec3 axle(vehicle->nodes[0]->model[3]);
    result.stoppedAt = clock.lapProgress.along(axle);
    result.stoppedY = axle.y;
    result.progress = bot.progress();
    result.raceSeconds = clock.raceTime();
  }
  if (quiet) std::fflush(stdout);
  std::error_code ignored;
  fs::current_path(root.parent_path(), ignored);
  if (tree.empty()) fs::remove_all(root, ignored);
  return result;
}

// A race running in a child process of its own.
struct Running {
  pid_t child = -1;
  int reading = -1;  // the pipe the child reports on
};

inline Running start(uint32_t seed, double frameSeconds, const std::string& tree = "") {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return Running{};
  std::fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    Result result = raceHere(seed, frameSeconds, tree);
    ssize_t written = write(pipeEnds[1], &result, sizeof result);
    _exit(written == static_cast<ssize_t>(sizeof result) ? 0 : 1);
  }
  close(pipeEnds[1]);
  if (child < 0) {
    close(pipeEnds[0]);
    return Running{};
  }
  return Running{child, pipeEnds[0]};
}

// Waits for the child; one that dies reports nothing (ran stays false).
inline Result finish(const Running& running) {
  if (running.child < 0) return Result{};
  Result result;
  ssize_t got = read(running.reading, &result, sizeof result);
  close(running.reading);
  int status = 0;
  waitpid(running.child, &status, 0);
  if (got != static_cast<ssize_t>(sizeof result)) return Result{};
  return result;
}

// Races every seed, a few at a time, and gives the results in the seeds' order.
inline std::vector<Result> raceAll(const std::vector<uint32_t>& seeds, double frameSeconds, size_t atOnce) {
  std::vector<Result> results(seeds.size());
  std::vector<std::pair<size_t, Running>> running;
  for (size_t next = 0; next < seeds.size() || !running.empty();) {
    if (next < seeds.size() && running.size() < atOnce) {
      running.emplace_back(next, start(seeds[next], frameSeconds));
      ++next;
      continue;
    }
    results[running.front().first] = finish(running.front().second);
    running.erase(running.begin());
  }
  return results;
}

}  // namespace course_race
