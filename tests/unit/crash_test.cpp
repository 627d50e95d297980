// Guards the two ways a race ends badly against: an obstacle that is driven through, a crash that leaves
// the engine or brake running, a fall that never screams or screams at the wrong height or side, a scream
// on top of an explosion, an explosion sprite that is placed wrongly, grows by the wrong factors or never
// stops, and a crashed race that still reacts to the driving keys.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "support/game_world.h"

using namespace game_world;

namespace {

class CrashTest : public testing::Test {
 protected:
  void SetUp() override { resetWorld(); }
};

// Length of the sprite's local x axis: its size relative to the square model.
float spriteSize() {
  return glm::length(glm::vec3(node(kSprite).model[0]));
}

// Drives at the obstacle box on the straight until the scooter explodes; the number of frames it took.
int driveIntoTheBox() {
  moveScooter(kBoomX, 0, 0);
  int frames = 0;
  while (!vehicle().crashed && frames < 2000) {
    vehicleFrames(1, 1.0f, true);
    ++frames;
  }
  return frames;
}

TEST_F(CrashTest, HittingAnObstacleExplodesAndSilencesEngineAndBrake) {
  size_t mark = soundMark();
  int frames = driveIntoTheBox();
  ASSERT_TRUE(vehicle().crashed);
  EXPECT_TRUE(vehicle().exploding);
  // The box's near face is at z = -40; the body reaches 0.5 ahead of the axle, the rider 0.2.
  float front = position(node(kBody)).z - 0.5f;
  EXPECT_LE(front, -40.0f);
  EXPECT_GT(front + vehicle().speed, -40.0f) << "crashed in the first frame that touched the box";
  EXPECT_LT(frames, 300);
  EXPECT_EQ(soundsPlayedSince(mark), std::vector<std::string>{"explosion.ogg"});
  EXPECT_TRUE(vehicle().engineSound->getIsPaused());
  EXPECT_TRUE(vehicle().brakeSound->getIsPaused());
  EXPECT_GT(vehicle().engineSound->volume, 0.2f) << "paused, not silenced";
}

TEST_F(CrashTest, FallingOffScreamsAtMinusForty) {
  moveScooter(kVoidX, 0, 0);
  size_t mark = soundMark();
  int frames = 0;
  while (!vehicle().crashed && frames < 1000) {
    float before = position(node(kWheels)).y;
    vehicleFrames(1, 1.0f);
    ++frames;
    if (!vehicle().crashed) {
      EXPECT_GT(position(node(kWheels)).y, -40.0f) << "at " << before;
    }
  }
  EXPECT_EQ(frames, 191);  // (40 - 1.87) / 0.2 = 190.65
  EXPECT_LE(position(node(kWheels)).y, -40.0f);
  EXPECT_FALSE(vehicle().exploding);
  EXPECT_EQ(soundsPlayedSince(mark), std::vector<std::string>{"WilhelmScream.ogg"});
  EXPECT_TRUE(vehicle().engineSound->getIsPaused());
  EXPECT_TRUE(vehicle().brakeSound->getIsPaused());
  // Crashed, the vehicle screams only once however much further it falls.
  vehicleFrames(5, 1.0f);
  EXPECT_EQ(soundsPlayedSince(mark).size(), 1u);
}

TEST_F(CrashTest, FallingThroughAGapInTheFloorEndsTheSame) {
  moveScooter(kGapX, 0, 0);
  vehicle().speed = 0.5f;  // the floor breaks off 17.5 units ahead
  int frames = 0;
  while (!vehicle().crashed && frames < 1000) {
    vehicleFrames(1, 1.0f);
    ++frames;
  }
  ASSERT_TRUE(vehicle().crashed);
  EXPECT_LT(position(node(kWheels)).z, -20.0f);
  EXPECT_GT(position(node(kWheels)).z, -30.0f - 0.5f * 191) << "it fell into the gap, not off the far end";
  EXPECT_FALSE(vehicle().exploding);
}

TEST_F(CrashTest, UpsideDownTheScooterFallsUpAndScreamsAtPlusForty) {
  vehicle().step = 1;
  vehicle().startFlip();
  vehicleFrames(36, 1.0f);
  ASSERT_TRUE(vehicle().upsideDown);
  ASSERT_FALSE(vehicle().crashed);
  moveScooter(0, 0, -150);  // past the end of the ceiling
  size_t mark = soundMark();
  float sky = position(node(kSkybox)).y;
  int frames = 0;
  while (!vehicle().crashed && frames < 1000) {
    vehicleFrames(1, 1.0f);
    ++frames;
  }
  EXPECT_EQ(frames, 191);
  EXPECT_GE(position(node(kWheels)).y, 40.0f);
  EXPECT_GT(position(node(kSkybox)).y, sky) << "the sky box falls with it, upwards";
  EXPECT_EQ(soundsPlayedSince(mark), std::vector<std::string>{"WilhelmScream.ogg"});
}

TEST_F(CrashTest, AnObstacleInTheFrameOfTheFallPlaysOnlyTheExplosion) {
  // The plate at y -40.1 first touches the wheels in the frame whose fall takes them below -40.
  moveScooter(kPlateX, 0, 0);
  size_t mark = soundMark();
  int frames = 0;
  float y = position(node(kWheels)).y;
  while (!vehicle().crashed && frames < 1000) {
    y = position(node(kWheels)).y;
    vehicleFrames(1, 1.0f);
    ++frames;
  }
  EXPECT_EQ(frames, 191);
  EXPECT_GT(y, -40.0f);
  EXPECT_LE(position(node(kWheels)).y, -40.0f);
  EXPECT_TRUE(vehicle().exploding);
  EXPECT_EQ(soundsPlayedSince(mark), std::vector<std::string>{"explosion.ogg"});
}

TEST_F(CrashTest, TheSpriteRidesAboveTheRiderAtATenthFlat) {
  vehicleFrames(3, 1.0f, true);
  const Matrix4 expected =
      glm::scale(glm::translate(node(kRider).model, glm::vec3(0, 0.5f, 0.1f)), glm::vec3(0.1f, 0.1f, 0));
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(node(kSprite).model[c][r], expected[c][r], 1e-6f);
  EXPECT_EQ(node(kSprite).model[2], glm::vec4(0, 0, 0, 0));
}

TEST_F(CrashTest, TheExplosionGrowsByShrinkingFactorsAndStopsAfterReachingOneHundred) {
  driveIntoTheBox();
  ASSERT_TRUE(vehicle().exploding);
  const float startSize = spriteSize();
  const float factors[] = {5.73f, 2.18f, 1.53f, 1.30f, 1.19f};
  for (float factor : factors) {
    float before = spriteSize();
    vehicle().growExplosion();
    EXPECT_NEAR(spriteSize() / before, factor, 0.01f);
    EXPECT_EQ(node(kSprite).model[2], glm::vec4(0, 0, 0, 0)) << "flat in every growth step";
  }
  EXPECT_NEAR(vehicle().explosionGrowth, 5 * 0.46f, 1e-5f);
  int steps = 5;
  float last = vehicle().explosionGrowth;
  for (int i = 0; i < 400; ++i) {
    vehicle().growExplosion();
    if (vehicle().explosionGrowth != last) ++steps;
    last = vehicle().explosionGrowth;
  }
  EXPECT_EQ(steps, 218);
  EXPECT_GE(vehicle().explosionGrowth, 100.0f);
  EXPECT_NEAR(vehicle().explosionGrowth, 100.28f, 0.01f);
  EXPECT_NEAR(spriteSize() / startSize, 66.0f, 1.0f);
}

TEST_F(CrashTest, NoExplosionGrowsAfterAFall) {
  moveScooter(kVoidX, 0, 0);
  vehicleFrames(200, 1.0f);
  ASSERT_TRUE(vehicle().crashed);
  Matrix4 sprite = node(kSprite).model;
  vehicle().growExplosion();
  EXPECT_EQ(vehicle().explosionGrowth, 0.0f);
  EXPECT_EQ(node(kSprite).model, sprite);
}

TEST_F(CrashTest, ACrashedRaceStandsStillWhateverKeysAreHeldUntilANewRace) {
  double t = 0;
  moveScooter(kBoomX, 0, 0);
  frameAt(t);
  press('W');
  while (!vehicle().crashed && t < 20) frameAt(t += kFrame);
  ASSERT_TRUE(vehicle().crashed);
  press('A');
  press(glfw2::key::space);
  const float speed = vehicle().speed;
  const Matrix4 body = node(kBody).model;
  const Matrix4 wheel = node(kFirstNumberWheel).model;
  const glm::vec4 light = *vehicle().headLight->position;
  const Matrix4 camera = *vehicle().camera->matrix;
  float growth = vehicle().explosionGrowth;
  for (int i = 0; i < 10; ++i) {
    const long steps = raceClock().raceSteps;
    frameAt(t += kFrame * (1 + i));  // the growth goes by the steps, as fast at any frame rate
    EXPECT_NEAR(vehicle().explosionGrowth - growth, 0.46f * (raceClock().raceSteps - steps), 1e-4f);
    growth = vehicle().explosionGrowth;
  }
  EXPECT_EQ(vehicle().speed, speed);
  EXPECT_EQ(node(kBody).model, body);
  EXPECT_EQ(node(kFirstNumberWheel).model, wheel);
  EXPECT_EQ(*vehicle().headLight->position, light);
  EXPECT_EQ(*vehicle().camera->matrix, camera);
  EXPECT_FALSE(vehicle().flipping);
  EXPECT_EQ(vehicle().heading, 0.0f);
  release('W');
  release('A');
  release(glfw2::key::space);
  EXPECT_EQ(tapKey('R', t), "\n---NEW RACE---\n");
  EXPECT_FALSE(vehicle().crashed);
  EXPECT_FALSE(vehicle().exploding);
  EXPECT_EQ(vehicle().explosionGrowth, 0.0f);
  EXPECT_EQ(node(kSprite).model, *node(kSprite).initialModel);
}

}  // namespace
