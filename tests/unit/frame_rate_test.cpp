// Guards the same race at any frame rate: a flip whose roll per frame rounds down to nothing on a fast
// machine, so that it never ends; a stall that carries the scooter through an obstacle in one jump; an
// explosion that grows by the frame; and frames drawn between two steps that land the scooter elsewhere
// than between them, or that leave the drawn pose behind in the simulation. (The driving bot's two laps
// at every rate are in the driving-bot test.)
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/game_world.h"

using namespace game_world;

namespace {

// Frames of the given length from the clock's time on until `done` holds or the race clock passes
// `limit` seconds; the clock's time is kept in t.
template <typename Done>
void framesUntil(double& t, double frame, Done done, double limit = 30) {
  while (!done() && raceClock().raceTime() < limit) frameAt(t += frame);
}

class FrameRateTest : public testing::Test {
 protected:
  void SetUp() override { resetWorld(); }
  void TearDown() override { glfw2::stopInjecting(); }
};

TEST_F(FrameRateTest, AFlipTakesTheSameRaceTimeAtEveryRate) {
  for (double rate : {30.0, 60.0, 144.0, 400.0, 1000.0, 2000.0}) {
    SCOPED_TRACE(rate);
    resetWorld();
    double t = 0;
    frameAt(t);
    press(glfw2::key::space);
    long before = raceClock().raceSteps;  // the flip begins in the first step after this
    while (raceClock().raceSteps == before) {
      before = raceClock().raceSteps;
      frameAt(t += 1 / rate);
    }
    release(glfw2::key::space);
    ASSERT_TRUE(vehicle().flipping);
    framesUntil(
        t, 1 / rate, [] { return !vehicle().flipping; }, 5);
    ASSERT_FALSE(vehicle().flipping) << "the flip never ended";
    EXPECT_TRUE(vehicle().upsideDown);
    // 180 degrees at 5 a step: 36 steps, seen at the end of the frame that holds the last of them.
    const long took = raceClock().raceSteps - before;
    EXPECT_GE(took, 36);
    EXPECT_LT(took, 36 + std::max(1.0, std::ceil(kStepsPerSecond / rate)));
  }
}

// Full speed at the obstacle takes a few seconds of W from the start.
struct CrashRun {
  float raceTime = 0;  // the race clock when the crash was first seen
  float z = 0;         // the wheels there
};

CrashRun driveIntoTheObstacle(double frame, double stallAt = -1, double stall = 0) {
  resetWorld();
  moveScooter(kBoomX, 0, 0);
  double t = 0;
  frameAt(t);
  press('W');
  bool stalled = stallAt < 0;
  while (!vehicle().crashed && raceClock().raceTime() < 20) {
    if (!stalled && raceClock().raceTime() >= stallAt) {
      frameAt(t += stall);
      stalled = true;
      continue;
    }
    frameAt(t += frame);
  }
  release('W');
  return CrashRun{raceClock().raceTime(), position(node(kWheels)).z};
}

TEST_F(FrameRateTest, AStallJustBeforeAnObstacleNeverCarriesTheScooterThroughIt) {
  const CrashRun straight = driveIntoTheObstacle(1.0 / 60);
  ASSERT_TRUE(vehicle().crashed);
  ASSERT_GT(straight.z, -42.0f) << "crashed at the obstacle, not behind it";
  for (double stall : {0.3, 1.0, 5.0}) {
    SCOPED_TRACE(stall);
    const CrashRun stalled = driveIntoTheObstacle(1.0 / 60, straight.raceTime - 0.1, stall);
    ASSERT_TRUE(vehicle().crashed);
    EXPECT_NEAR(stalled.z, straight.z, 1.1f) << "crashed where the straight run did, a step at most apart";
    EXPECT_NEAR(stalled.raceTime, straight.raceTime, 0.2f);
  }
}

TEST_F(FrameRateTest, TheExplosionGrowsToFullSizeInTheSameRaceTimeAtEveryRate) {
  std::vector<float> growing;
  for (double rate : {30.0, 1000.0}) {
    driveIntoTheObstacle(1 / rate);
    ASSERT_TRUE(vehicle().exploding);
    const float crashedAt = raceClock().raceTime();
    double t = raceClock().lastTime;
    framesUntil(t, 1 / rate, [] { return vehicle().explosionGrowth >= 100.0f; });
    growing.push_back(raceClock().raceTime() - crashedAt);
  }
  // 0.46 a step up to 100: 218 steps, 3.4 s.
  EXPECT_NEAR(growing[0], 218 / kStepsPerSecond, 1.0f / 30);
  EXPECT_NEAR(growing[1], 218 / kStepsPerSecond, 1.0f / 30);
}

// What the renderer does around every frame: the blended pose in, and out again.
void drawFrame() {
  scene().between.show(scene());
  scene().between.hide(scene());
}

TEST_F(FrameRateTest, AFrameHalfWayBetweenTwoStepsDrawsTheScooterHalfWay) {
  double t = 0;
  frameAt(t);
  press('W');
  framesUntil(t, 1.0 / 60, [] { return vehicle().speed > 0.5f; });
  // A frame that leaves half a step waiting after exactly one step.
  raceClock().pendingTime = 0;
  frameAt(t += kStepSeconds);
  const glm::vec3 before = position(node(kBody));
  const glm::vec3 cameraBefore = cameraPosition();
  frameAt(t += 1.5 * kStepSeconds);
  ASSERT_NEAR(raceClock().pendingTime, 0.5f * kStepSeconds, 1e-5f);
  const glm::vec3 after = position(node(kBody));
  const Matrix4 wheels = node(kWheels).model;
  const glm::vec3 cameraAfter = cameraPosition();

  scene().between.show(scene());
  const glm::vec3 drawn = position(node(kBody));
  EXPECT_LT(glm::distance(drawn, (before + after) * 0.5f), 1e-4f);
  EXPECT_LT(glm::distance(cameraPosition(), (cameraBefore + cameraAfter) * 0.5f), 1e-4f);
  // The wheels ride on the body at their last step's spin, however far they spun in the step.
  const Matrix4 onBody = glm::inverse(node(kBody).model) * node(kWheels).model;
  scene().between.hide(scene());
  const Matrix4 onBodyNow = glm::inverse(node(kBody).model) * node(kWheels).model;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(onBody[c][r], onBodyNow[c][r], 1e-4f);
  EXPECT_EQ(node(kWheels).model, wheels) << "hidden again exactly";
  EXPECT_EQ(position(node(kBody)), after);
}

TEST_F(FrameRateTest, DrawingBetweenStepsNeverChangesTheSimulation) {
  struct Run {
    std::vector<Matrix4> models;
    std::vector<std::vector<float>> collision;
    Matrix4 camera;
  };
  auto race = [](bool drawn) {
    resetWorld();
    double t = 0;
    frameAt(t);
    press('W');
    press('A');
    for (int i = 0; i < 300; ++i) {
      if (i == 120) press(glfw2::key::space);
      if (i == 121) release(glfw2::key::space);
      frameAt(t += (i % 2 ? 0.005 : 0.029));
      if (drawn) drawFrame();
    }
    release('W');
    release('A');
    Run run;
    for (const SceneNode* n : scene().nodes) {
      run.models.push_back(n->model);
      run.collision.emplace_back(n->collisionTransform, n->collisionTransform + 16);
    }
    run.camera = *scene().camera->matrix;
    return run;
  };
  const Run plain = race(false);
  const Run drawn = race(true);
  EXPECT_TRUE(plain.models == drawn.models);
  EXPECT_TRUE(plain.collision == drawn.collision);
  EXPECT_TRUE(plain.camera == drawn.camera);
}

}  // namespace
