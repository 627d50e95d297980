// Guards the two command keys that change GL state directly: F3 must put the context into line mode and
// back (switching bloom off on the way in and leaving it off), F9 must switch blending off and on, each
// with its message, once per release. A configured "wf 1" only decides what the first F3 does.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include "render/renderer.h"
#include "support/game_world.h"

using namespace game_world;
using namespace glfw2;

namespace {

GLint polygonMode() {
  GLint modes[2] = {0, 0};
  glGetIntegerv(GL_POLYGON_MODE, modes);
  return modes[0];
}

class CommandKeysTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    static Renderer* renderer = new Renderer();  // lives for the run, as the game's does
    testing::internal::CaptureStdout();
    ASSERT_TRUE(renderer->init(320, 240));
    testing::internal::GetCapturedStdout();
    world();
  }
  void SetUp() override {
    resetWorld();
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_BLEND);
    frameAt(t_ = 0);
  }
  std::string tap(int key) { return tapKey(key, t_); }

  double t_ = 0;
};

TEST_F(CommandKeysTest, F3TogglesLineModeAndSwitchesBloomOffForGood) {
  ASSERT_EQ(polygonMode(), GL_FILL);
  press(key::f3);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(frameAt(t_ += kFrame), "");
  EXPECT_EQ(polygonMode(), GL_FILL) << "nothing while held";
  release(key::f3);
  EXPECT_EQ(frameAt(t_ += kFrame), "wireframe mode on; bloom and blur switched off\n");
  EXPECT_EQ(polygonMode(), GL_LINE);
  EXPECT_TRUE(config().wireframe);
  EXPECT_FALSE(config().bloom);
  EXPECT_EQ(tap(key::f3), "wireframe mode off\n");
  EXPECT_EQ(polygonMode(), GL_FILL);
  EXPECT_FALSE(config().wireframe);
  EXPECT_FALSE(config().bloom) << "bloom stays off";
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(CommandKeysTest, AConfiguredWireframeOnlyDecidesWhatTheFirstF3Does) {
  config().wireframe = true;  // "wf 1": nothing applied at start-up
  EXPECT_EQ(polygonMode(), GL_FILL);
  EXPECT_EQ(tap(key::f3), "wireframe mode off\n");
  EXPECT_EQ(polygonMode(), GL_FILL);
  EXPECT_TRUE(config().bloom);
  EXPECT_EQ(tap(key::f3), "wireframe mode on; bloom and blur switched off\n");
  EXPECT_EQ(polygonMode(), GL_LINE);
}

TEST_F(CommandKeysTest, F9SwitchesBlendingWithTheTransparencySwitch) {
  ASSERT_TRUE(config().transparency);
  EXPECT_EQ(tap(key::f9), "transparency off\n");
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_FALSE(config().transparency);
  EXPECT_EQ(tap(key::f9), "transparency on\n");
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_TRUE(config().transparency);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(CommandKeysTest, F3AndF9ReleasedTogetherActInTheirOrder) {
  press(key::f9);
  press(key::f3);
  frameAt(t_ += kFrame);
  release(key::f9);
  release(key::f3);
  EXPECT_EQ(frameAt(t_ += kFrame), "wireframe mode on; bloom and blur switched off\ntransparency off\n");
  EXPECT_EQ(polygonMode(), GL_LINE);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

}  // namespace
