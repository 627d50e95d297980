#include <cstdio>
#include <filesystem>

#include "assetgen.h"
#include "assets/course_geometry.h"
#include "model_scooter.h"
#include "model_small.h"

namespace {

bool writeFile(const std::string& path, const std::string& text) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fclose(file) == 0 && ok;
}

}  // namespace

void generateModels(const std::string& dataDir) {
  std::string dir = dataDir + "models/";
  std::filesystem::create_directories(dir);
  bool ok = true;
  for (const CourseFile& file : makeCourseFiles(CourseLayout(classicCoursePlan())))
    ok = writeFile(dir + file.name, file.contents) && ok;
  ok = writeScooterModels(dir) && ok;
  ok = writeSmallModels(dir) && ok;
  if (!ok) std::fprintf(stderr, "assetgen: could not write every model into %s\n", dir.c_str());
}
