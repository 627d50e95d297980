// Guards leaving out the backs of closed models where the game really goes: a whole race by the driving
// bot over both levels of the course, flips included, and a run into the first obstacle, close up to it
// and through the explosion. Every few frames the frame drawn by the renderer is compared with the plain
// frame that draws every back: only pixels where a crack or an open rim of a model showed a back may
// differ, a few hundred at most. Faults caught: backs left out on models that are not closed or not
// opaque, or the wrong side left out. The eye inside a model and the near plane cutting one open are
// guarded in the scene-pass test, with a room made for it: the shipped course never puts the eye there.
// Through the explosion the compared frames also lay down the depth of the sprite's solid texels first,
// which must change no pixel either. All of it runs on meshes that have given back their normals,
// texture coordinates and colours once uploaded, as in the game.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/startup.h"
#include "assets/mesh.h"
#include "game/frame_clock.h"
#include "game/player_vehicle.h"
#include "platform/config.h"
#include "platform/glfw2/glfw2.h"
#include "reference/plain_frame.h"
#include "render/renderer.h"
#include "scene/scene.h"
#include "scene/scene_node.h"
#include "support/bot_keys.h"
#include "support/driving_bot.h"
#include "support/game_loop.h"
#include "support/game_tree.h"

namespace {

using game_loop::kFrame;
constexpr double kRaceLimit = 8 * 60;
// A tenth of a per cent: the rims of the mudguards, seen from above, are the most seen (235 pixels).
constexpr int kMostPixelsChanged = 800 * 600 / 1000;

Renderer* renderer = nullptr;
std::vector<unsigned char>* capture = nullptr;  // set while the next swap is to be read back

void readBackBuffer() {
  if (capture) *capture = game_loop::backBuffer(*renderer);
  capture = nullptr;
}

// Pixels that differ between the renderer's frame and the plain one with every back drawn.
int pixelsChangedByCulling() {
  std::vector<unsigned char> culled;
  capture = &culled;
  renderer->renderFrame();
  drawPlainFrame(*renderer, Backs::drawn);
  const std::vector<unsigned char> plain = game_loop::backBuffer(*renderer);
  int changed = 0;
  for (size_t i = 0; i < plain.size(); i += 3)
    changed += plain[i] != culled[i] || plain[i + 1] != culled[i + 1] || plain[i + 2] != culled[i + 2];
  return changed;
}

// The game starts once per process, as it does for a player; each test starts a new race with R.
class FaceCullingTest : public testing::Test {
 protected:
  void SetUp() override {
    // No glow, so that a changed pixel stays one pixel; no ghost file.
    static GameTree tree("fc 0 music 0 bloom 0 wf 0 trnsp 1\nghost 0");
    testing::internal::CaptureStdout();
    if (!renderer) {
      renderer = startUp();
      ASSERT_TRUE(renderer);
      game_loop::startFirstRace(*renderer, &readBackBuffer);
    }
    glfw2::injectKey('R', true);
    game_loop::update(*renderer);
    glfw2::injectKey('R', false);
    game_loop::update(*renderer);
    testing::internal::GetCapturedStdout();
    ASSERT_FALSE(renderer->frameClock->finished || game_loop::vehicle(*renderer).crashed) << "a new race";
  }
  void TearDown() override { driving_bot::holdKeys(driving_bot::Keys{}); }

  // Checks every `every`th frame; prints and returns the worst.
  void expectHardlyAPixel(int frame, int every, const char* where) {
    if (frame % every) return;
    const int changed = pixelsChangedByCulling();
    EXPECT_LE(changed, kMostPixelsChanged) << where << ", frame " << frame;
    worst_ = std::max(worst_, changed);
    ++frames_;
  }
  void report(const char* what) const {
    std::printf("%s: %d frames compared, at most %d pixels changed; %ld nodes culled\n", what, frames_,
                worst_, renderer->faceCulling().nodesCulled);
  }

  int worst_ = 0;
  int frames_ = 0;
};

// The game frees what only the building of the vertex arrays read: the races below then cull, draw and
// collide with the positions and collision models alone.
TEST_F(FaceCullingTest, TheGameRacesWithoutTheUploadedAttributes) {
  for (const SceneNode* node : renderer->scene->nodes) {
    const Mesh& mesh = *node->mesh;
    EXPECT_EQ(mesh.normals.capacity() + mesh.texCoords.capacity() + mesh.colours.capacity(), 0u);
    EXPECT_EQ(mesh.positions.size(), 4 * static_cast<size_t>(mesh.vertexCount));
  }
}

TEST_F(FaceCullingTest, AWholeRaceOverBothLevels) {
  driving_bot::DrivingBot bot(driving_bot::readCoursePath(config().modelFolder + "course_path.txt"));
  FrameClock& clock = *renderer->frameClock;
  const long culledBefore = renderer->faceCulling().nodesCulled;
  int frame = 0;
  testing::internal::CaptureStdout();  // the lap lines
  for (; frame * kFrame < kRaceLimit && !clock.finished && !game_loop::vehicle(*renderer).crashed; ++frame) {
    driving_bot::holdKeys(bot.drive(game_loop::botView(*renderer)));
    game_loop::update(*renderer);
    expectHardlyAPixel(frame, 40, "racing");
  }
  testing::internal::GetCapturedStdout();
  ASSERT_TRUE(clock.finished && !game_loop::vehicle(*renderer).crashed) << "the bot should finish the race";
  EXPECT_GT(bot.flipsDone(), 0) << "the race goes over both levels";
  report("race");
  EXPECT_GT(renderer->faceCulling().nodesCulled - culledBefore, 5L * frames_) << "floors and models culled";
}

TEST_F(FaceCullingTest, IntoTheFirstObstacleAndThroughTheExplosion) {
  glfw2::injectKey('W', true);
  int frame = 0;
  while (!game_loop::vehicle(*renderer).crashed && frame < 60 * 60) {
    game_loop::update(*renderer);
    expectHardlyAPixel(frame++, 30, "driving straight on");
  }
  glfw2::injectKey('W', false);
  ASSERT_TRUE(game_loop::vehicle(*renderer).crashed) << "straight on from the start runs into an obstacle";
  const long laidBefore = renderer->solidTexelsVariant().nodesDrawn;
  const int comparedBefore = frames_;
  for (int after = 0; after < 120; ++after) {
    game_loop::update(*renderer);
    expectHardlyAPixel(after, 4, "exploding");
  }
  EXPECT_EQ(renderer->solidTexelsVariant().nodesDrawn - laidBefore, frames_ - comparedBefore)
      << "the sprite's solid texels laid down in every frame drawn";
  report("explosion");
}

}  // namespace
