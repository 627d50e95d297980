/*
 * Writes the course, scooter and small models into one folder and reports on stderr if a write
 * failed.
 */
#include <cstdio>
#include <filesystem>

#include "assetgen.h"
#include "assets/course_geometry.h"
#include "assets/model_mesh.h"
#include "model_scooter.h"
#include "model_small.h"

void generateModels(const std::string& dataDir) {
  std::string dir = dataDir + "models/";
  std::filesystem::create_directories(dir);
  bool ok = true;
  // The write stands left of && so that it still runs after an earlier failure.
  for (const CourseFile& file : makeCourseFiles(CourseLayout(classicCoursePlan())))
    ok = writeTextFile(dir + file.name, file.contents) && ok;
  ok = writeScooterModels(dir) && ok;
  ok = writeSmallModels(dir) && ok;
  if (!ok) std::fprintf(stderr, "assetgen: could not write every model into %s\n", dir.c_str());
}
