#include <cstdio>
#include <filesystem>

#include "assetgen.h"
#include "course_layout.h"
#include "course_models.h"
#include "model_obstacles.h"
#include "model_scooter.h"
#include "model_small.h"

void generateModels(const std::string& dataDir) {
  std::string dir = dataDir + "models/";
  std::filesystem::create_directories(dir);
  CourseLayout layout;
  bool ok = writeFloorModels(layout, dir);
  ok = writeFinishGate(layout, dir) && ok;
  ok = writeObstacleModels(layout, dir) && ok;
  ok = writeScooterModels(dir) && ok;
  ok = writeSmallModels(dir) && ok;
  ok = writeCoursePath(layout, dir) && ok;
  if (!ok) std::fprintf(stderr, "assetgen: could not write every model into %s\n", dir.c_str());
}
