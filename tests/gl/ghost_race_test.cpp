// Guards the ghost as a player meets it: started as the game starts (configuration, ghost file, record,
// renderer), the driving bot sets a record and the ghost file must hold that run up to the finish; in
// the next race, a frame must show the ghost, read back from the window, exactly where the first run's
// scooter was at that race time, and nowhere else. Faults caught: a ghost not saved with the record, not
// wired into start-up and the frame, drawn at the wrong time or place, or spread over the picture.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/startup.h"
#include "game/frame_clock.h"
#include "game/ghost.h"
#include "game/ghost_file.h"
#include "game/player_vehicle.h"
#include "platform/config.h"
#include "platform/glfw2/glfw2.h"
#include "render/renderer.h"
#include "scene/camera.h"
#include "scene/scene.h"
#include "scene/scene_node.h"
#include "support/bot_keys.h"
#include "support/driving_bot.h"
#include "support/game_loop.h"
#include "support/game_tree.h"

namespace {

using game_loop::kFrame;
constexpr double kRaceLimit = 8 * 60;
constexpr int kShotFrame = 180;       // race time 3 s in the second race
constexpr int kSecondRaceDelay = 30;  // frames the bot waits before it drives off in the second race

Renderer* renderer = nullptr;
std::vector<unsigned char>* capture = nullptr;  // set while the next swap is to be read back

void readBackBuffer() {
  if (capture) *capture = game_loop::backBuffer(*renderer);
  capture = nullptr;
}

std::vector<unsigned char> drawFrame() {
  std::vector<unsigned char> pixels;
  capture = &pixels;
  renderer->renderFrame();
  return pixels;
}

// Where a world point lands in the window, in pixels from the bottom left, as the vertex stage puts it.
glm::vec2 project(const glm::vec3& world) {
  const Camera& camera = *renderer->scene->camera;
  const glm::vec4 clip =
      *camera.projection * glm::transpose(glm::inverse(*camera.matrix)) * glm::vec4(world, 1.0f);
  const glm::vec2 ndc = glm::vec2(clip) / clip.w;
  return (ndc * 0.5f + 0.5f) * glm::vec2(renderer->width, renderer->height);
}

struct Difference {
  int count = 0;
  glm::vec2 centroid = glm::vec2(0.0f);
  float farthestFrom = 0.0f;  // from the point given to compare()
};

Difference compare(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b,
                   const glm::vec2& point) {
  Difference d;
  for (int y = 0; y < renderer->height; ++y)
    for (int x = 0; x < renderer->width; ++x) {
      const size_t i = static_cast<size_t>(3 * (y * renderer->width + x));
      int delta = 0;
      for (int c = 0; c < 3; ++c)
        delta += std::abs(a[i + static_cast<size_t>(c)] - b[i + static_cast<size_t>(c)]);
      if (delta <= 6) continue;
      ++d.count;
      d.centroid += glm::vec2(x, y);
      d.farthestFrom = std::max(d.farthestFrom, glm::distance(glm::vec2(x, y), point));
    }
  if (d.count) d.centroid /= static_cast<float>(d.count);
  return d;
}

TEST(GhostRaceTest, TheBotsRecordRunIsSavedAndRacedAgainstWhereItDrove) {
  GameTree tree("fc 0 music 1 bloom 1 wf 0 trnsp 1");
  testing::internal::CaptureStdout();
  renderer = startUp();
  ASSERT_TRUE(renderer);
  game_loop::startFirstRace(*renderer, &readBackBuffer);
  FrameClock& clock = *renderer->frameClock;
  ASSERT_TRUE(clock.ghost) << "on by default";
  EXPECT_FALSE(clock.ghost->hasBest) << "no ghost file yet";

  // The first race, where the scooter drove at each race time.
  const std::vector<glm::vec3> line = driving_bot::readCoursePath(config().modelFolder + "course_path.txt");
  driving_bot::DrivingBot bot(line);
  std::map<float, glm::vec3> firstRun;
  for (int frame = 0;
       frame * kFrame < kRaceLimit && !clock.finished && !game_loop::vehicle(*renderer).crashed; ++frame) {
    driving_bot::holdKeys(bot.drive(game_loop::botView(*renderer)));
    game_loop::update(*renderer);
    firstRun[clock.lastTime] = glm::vec3(game_loop::vehicle(*renderer).nodes[1]->model[3]);
  }
  driving_bot::holdKeys(driving_bot::Keys{});
  std::string output = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(clock.finished && !game_loop::vehicle(*renderer).crashed) << output;
  ASSERT_NE(output.find("NEW RECORD!"), std::string::npos) << output;

  GhostRun saved;
  std::string reason;
  ASSERT_TRUE(readGhostFile((tree.data() / "ghost.run").c_str(), saved, reason)) << reason;
  for (size_t n = 0; n < kGhostNodes; ++n)
    EXPECT_LT(glm::distance(saved.samples.back()[n].position,
                            glm::vec3(game_loop::vehicle(*renderer).nodes[n]->model[3])),
              1e-5f)
        << "the last pose is the scooter at the finish, node " << n;
  std::printf("first race: %.2f s, %zu samples\n", saved.totalTime, saved.samples.size());

  // The second race: the bot waits half a second, so the ghost drives ahead of it.
  glfw2::injectKey('R', true);
  game_loop::update(*renderer);
  glfw2::injectKey('R', false);
  game_loop::update(*renderer);
  ASSERT_FALSE(clock.finished);
  bot.restart();
  for (int frame = 0; frame < kShotFrame; ++frame) {
    driving_bot::Keys keys = bot.drive(game_loop::botView(*renderer));
    driving_bot::holdKeys(frame < kSecondRaceDelay ? driving_bot::Keys{} : keys);
    game_loop::update(*renderer);
  }
  driving_bot::holdKeys(driving_bot::Keys{});

  // The ghost stands where the first run's scooter was at this race time, well ahead of the scooter.
  const auto then = firstRun.lower_bound(clock.lastTime - 1e-4f);
  ASSERT_NE(then, firstRun.end());
  ASSERT_NEAR(then->first, clock.lastTime, 1e-3f);
  const glm::vec3 ghostAt = then->second;
  EXPECT_LT(glm::distance(glm::vec3(clock.ghost->models[1][3]), ghostAt), 0.05f);
  EXPECT_GT(glm::distance(ghostAt, glm::vec3(game_loop::vehicle(*renderer).nodes[1]->model[3])), 3.0f);

  // Read back with and without the ghost, straight into the window so the glow spreads nothing.
  config().bloom = false;
  const unsigned drawnBefore = renderer->ghostPass.framesDrawn;
  const std::vector<unsigned char> withGhost = drawFrame();
  const std::vector<Matrix4>* models = renderer->ghostPass.models;
  const std::vector<Matrix4> none;
  renderer->ghostPass.models = &none;
  const std::vector<unsigned char> withoutGhost = drawFrame();
  renderer->ghostPass.models = models;
  EXPECT_EQ(renderer->ghostPass.framesDrawn, drawnBefore + 1);
  ASSERT_FALSE(withGhost.empty());

  const glm::vec2 centre = project(ghostAt);
  const Camera& camera = *renderer->scene->camera;
  const glm::vec3 right = glm::vec3(glm::transpose(*camera.matrix)[0]);
  const float reach = glm::distance(project(ghostAt + 1.8f * right), centre);  // the scooter's size, and some
  const Difference d = compare(withGhost, withoutGhost, centre);
  std::printf(
      "ghost at (%.0f, %.0f), %d pixels differ around (%.0f, %.0f), the farthest %.0f px away (reach %.0f)\n",
      centre.x, centre.y, d.count, d.centroid.x, d.centroid.y, d.farthestFrom, reach);
  EXPECT_GT(d.count, 150) << "the ghost shows";
  EXPECT_LT(d.farthestFrom, reach) << "and only around where the first run's scooter was";
  EXPECT_LT(glm::distance(d.centroid, centre), reach / 2);

  // Through the post chain the ghost still shows, round the same place.
  config().bloom = true;
  const std::vector<unsigned char> postWith = drawFrame();
  renderer->ghostPass.models = &none;
  const std::vector<unsigned char> postWithout = drawFrame();
  renderer->ghostPass.models = models;
  const Difference post = compare(postWith, postWithout, centre);
  EXPECT_GT(post.count, 150);
  EXPECT_LT(glm::distance(post.centroid, centre), reach / 2);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  glfw2::setBeforeSwap(nullptr);
}

}  // namespace
