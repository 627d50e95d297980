/*
 * Turns the configured course choice into a prepared folder and points the configuration at that
 * course's own files.
 */
#include "game/chosen_course.h"

#include <cstdio>
#include <ctime>

#include "assets/course_generator.h"

uint32_t todaysCourseSeed() {
  const std::time_t now = std::time(nullptr);
  std::tm date{};
  gmtime_r(&now, &date);
  // tm counts years from 1900 and months from 0, so 100 and 0 mean January 2000.
  return dailyCourseSeed(date.tm_year + 1900, date.tm_mon + 1, date.tm_mday);
}

bool prepareChosenCourse(Config& cfg, CourseStore& store, std::vector<glm::vec2>& centreLine) {
  if (cfg.course == CourseChoice::classic) return false;
  const uint32_t seed = cfg.course == CourseChoice::daily ? todaysCourseSeed() : cfg.courseSeed;
  // Tested before cfg is touched: after a failure its paths stay as they were.
  if (!store.prepare(seed)) return false;
  cfg.courseFolder = store.folder;
  cfg.recordPath = store.folder + "record.txt";
  cfg.ghostPath = store.folder + "ghost.run";
  centreLine = store.centreLine;
  std::printf("Racing course %u%s: a lap is %.0f long\n", seed,
              cfg.course == CourseChoice::daily ? ", the course of the day" : "", store.length);
  return true;
}
