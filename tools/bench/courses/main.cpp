// Races the driving bot two laps on every course from seed 1 to N (1000 unless given), two courses at a
// time, each in a child process at a fixed 60 frames a second, and prints how many finished, the spread
// of lap lengths and race times, and what making a course costs: the plan alone, and the plan with its
// model files written and checked, as the game does before the first race.
//
//   bench_courses [N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "assets/course_generator.h"
#include "assets/course_layout.h"
#include "support/course_race.h"

namespace {

struct Spread {
  std::vector<double> values;
  void print(const char* what, const char* unit) {
    if (values.empty()) return;
    std::sort(values.begin(), values.end());
    auto at = [&](double q) {
      return values[static_cast<size_t>(q * static_cast<double>(values.size() - 1))];
    };
    std::printf("%-22s min %8.3f  median %8.3f  90%% %8.3f  max %8.3f %s\n", what, at(0), at(0.5), at(0.9),
                at(1), unit);
  }
};

}  // namespace

int main(int argc, char** argv) {
  const uint32_t last = argc > 1 ? static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 1000;
  std::vector<uint32_t> seeds;
  for (uint32_t seed = 1; seed <= last; ++seed) seeds.push_back(seed);

  Spread plans;
  for (uint32_t seed : seeds) {
    auto begin = std::chrono::steady_clock::now();
    CourseLayout layout(generateCoursePlan(seed));
    plans.values.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
  }

  auto begin = std::chrono::steady_clock::now();
  std::vector<course_race::Result> results = course_race::raceAll(seeds, 1.0 / 60, 2);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();

  Spread lengths, times, making;
  int finished = 0;
  std::string failed;
  for (size_t i = 0; i < seeds.size(); ++i) {
    const course_race::Result& r = results[i];
    if (r.ran) {
      lengths.values.push_back(r.lapLength);
      making.values.push_back(r.makingSeconds);
    }
    if (r.ran && r.finished && !r.crashed) {
      ++finished;
      times.values.push_back(r.raceSeconds);
    } else {
      failed += " " + std::to_string(seeds[i]) +
                (!r.ran      ? "(no result)"
                 : r.crashed ? "(crashed)"
                             : "(gave up)");
    }
  }
  std::printf(
      "courses %u to %u: %d of %zu finished two laps without a crash (%.0f s on the wall clock, two at a "
      "time)\n",
      seeds.front(), seeds.back(), finished, seeds.size(), wall);
  if (!failed.empty()) std::printf("not finished:%s\n", failed.c_str());
  lengths.print("lap length", "units");
  times.print("two laps", "s");
  plans.print("plan and layout", "s");
  making.print("plan and files", "s");
  return finished == static_cast<int>(seeds.size()) ? 0 : 1;
}
