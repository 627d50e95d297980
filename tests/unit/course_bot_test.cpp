// Guards against courses from a seed that cannot be won: a gap the bot cannot flip over, a wall it meets
// on the wrong surface, an obstacle on its line, a bend it cannot take, a lap the lap count does not
// count. The driving bot races two laps of each course of seeds 1 to 50 and of a few days' courses through
// injected keys, as a player would, at 60 frames per second, and must finish without a crash.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "assets/course_generator.h"
#include "assets/course_layout.h"
#include "support/course_race.h"

namespace {

#ifdef HQ_SANITIZED
// Built with the address and undefined-behaviour checks, a race costs ten times as much, and a few races
// meet any fault of that kind as surely as fifty.
constexpr uint32_t kLastTestedSeed = 4;
#else
constexpr uint32_t kLastTestedSeed = 50;
#endif
constexpr double kFrame = 1.0 / 60.0;

// The segment at s and its neighbours, and the obstacles near it, for a failure's message.
std::string describeAt(uint32_t seed, double s) {
  CourseLayout layout(generateCoursePlan(seed));
  std::string text;
  const char* kinds[] = {"straight", "small curve", "large curve", "transition"};
  for (const CourseSegment& seg : layout.segments)
    if (seg.start + seg.length > s - 150 && seg.start < s + 50)
      text += std::string("\n  ") + kinds[static_cast<int>(seg.kind)] + " from " + std::to_string(seg.start) +
              ", " + std::to_string(seg.length) + " long, floor " + std::to_string(seg.floor) + " ceiling " +
              std::to_string(seg.ceiling) + " flip " + std::to_string(seg.flip);
  for (const ObstaclePlacement& o : layout.obstacles)
    if (std::abs(o.s - s) < 100)
      text += "\n  obstacle " + std::to_string(static_cast<int>(o.type)) + " variant " +
              std::to_string(o.variant) + " at " + std::to_string(o.s) + " lateral " +
              std::to_string(o.lateral) + " ceiling " + std::to_string(o.ceiling);
  return text;
}

// Two races at a time, each in a child process: the machines that run the tests have two cores.
TEST(CourseBot, TwoLapsOfEveryTestedCourseWithoutACrash) {
  std::vector<uint32_t> seeds;
  for (uint32_t seed = 1; seed <= kLastTestedSeed; ++seed) seeds.push_back(seed);
  for (int day : {1, 2, 3}) seeds.push_back(dailyCourseSeed(2025, 6, day));
  std::vector<course_race::Result> results = course_race::raceAll(seeds, kFrame, 2);
  for (size_t i = 0; i < seeds.size(); ++i) {
    const uint32_t seed = seeds[i];
    const course_race::Result& r = results[i];
    std::printf("course %u: %.0f m, %s after %.1f s, %d flips, at most %.2f off the line; made in %.2f s\n",
                seed, r.lapLength,
                !r.ran       ? "NO RESULT"
                : r.finished ? "finished"
                : r.crashed  ? "CRASHED"
                             : "gave up",
                r.raceSeconds, r.flips, r.worstOffset, r.makingSeconds);
    EXPECT_TRUE(r.ran && r.finished && !r.crashed)
        << "course " << seed << ": stopped at s " << r.stoppedAt << " y " << r.stoppedY << " bot progress "
        << r.progress << " in " << describeAt(seed, r.stoppedAt);
  }
}

}  // namespace
