// Guards against a lost material library taking a floor away: with boden_gerade.mtl deleted, every face of
// the straight floor named a material nobody defined and was dropped from drawing and collision, so the
// scooter fell through the road at the start. The shipped course is built here from a model folder that
// lacks that one file; the floor must be drawn (white) and hold the scooter at rest and under the driving
// bot, and the build must say once which materials it could not find.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <glm/glm.hpp>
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

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr double kFrame = 1.0 / 60.0;
constexpr char kLostLibrary[] = "boden_gerade.mtl";

std::string shipped(const char* folder) {
  return std::string(HQ_SOURCE_DIR) + "/data/Harrowquill2/" + folder + "/";
}

// Every shipped model file but the lost library, linked into a folder of its own.
class ModelsWithoutLibrary {
 public:
  ModelsWithoutLibrary() {
    char name[] = "/tmp/hq-nomtl-XXXXXX";
    folder_ = std::string(mkdtemp(name)) + "/";
    for (const auto& entry : fs::directory_iterator(shipped("models")))
      if (entry.path().filename() != kLostLibrary)
        fs::create_symlink(entry.path(), folder_ + entry.path().filename().string());
  }
  ~ModelsWithoutLibrary() {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
};

struct World {
  Scene* scene = nullptr;
  PlayerVehicle* vehicle = nullptr;
  FrameClock clock;
  std::string buildOutput;
};

// Built once and kept reachable for the whole run, as the game keeps its world.
World& buildWorld(const std::string& modelFolder) {
  setenv("ALSOFT_DRIVERS", "null", 0);
  config().modelFolder = modelFolder;
  config().soundFolder = shipped("sounds");
  static World& w = *new World();
  testing::internal::CaptureStdout();
  w.scene = buildCourseScene(CourseTextures{}, kWidth, kHeight);
  w.buildOutput = testing::internal::GetCapturedStdout();
  w.vehicle = static_cast<PlayerVehicle*>(w.scene->group("rollerman"));
  glfw2::stopInjecting();
  glfw2::injectTime(0);
  glfw2::injectedInput().active = true;
  w.vehicle->reset();
  return w;
}

TEST(MissingMaterialCourse, TheStraightFloorWithoutItsLibraryStillCarriesTheScooter) {
  ModelsWithoutLibrary models;
  World& w = buildWorld(models.folder());
  EXPECT_EQ(w.buildOutput, "Error opening file " + models.folder() + kLostLibrary + "\n" +
                               "Materials not defined for " + models.folder() +
                               "boden_gerade.obj, drawn white: \"deck\", \"edge\", \"light_strip\", " +
                               "\"slab_side\", \"slab_under\" and 1 more\n");

  const glm::vec3 start(w.vehicle->nodes[0]->model[3]);
  driving_bot::DrivingBot bot(driving_bot::readCoursePath(shipped("models") + "course_path.txt"));
  testing::internal::CaptureStdout();
  // Two seconds at rest, then five under the bot, which leaves the start along the straight.
  const int restFrames = 120;
  const int driveFrames = 300;
  int frame = 0;
  for (; frame < restFrames + driveFrames && !w.vehicle->falling && !w.vehicle->crashed; ++frame) {
    if (frame >= restFrames)
      driving_bot::holdKeys(bot.drive({w.vehicle->nodes[0]->model, static_cast<float>(kFrame)}));
    glfw2::injectTime(glfw2::injectedInput().time + kFrame);
    w.scene->update(w.clock, kWidth, kHeight);
    if (frame == restFrames - 1) {
      const glm::vec3 rested(w.vehicle->nodes[0]->model[3]);
      EXPECT_NEAR(rested.y, start.y, 0.05f) << "the scooter sank or fell at rest";
    }
  }
  driving_bot::holdKeys(driving_bot::Keys{});
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(w.vehicle->falling) << "fell through the floor after " << frame << " frames";
  EXPECT_FALSE(w.vehicle->crashed) << "after " << frame << " frames";
  EXPECT_GT(bot.progress(), 10) << "the bot drove off along the course";
}

}  // namespace
