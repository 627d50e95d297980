// Guards the scooter's driving model against drifting from its figures: a speed curve that ends a frame
// early or late, braking that clamps instead of creeping backwards, steering that ignores the speed, a
// lean that runs away or snaps to zero, a camera that jumps instead of closing in, a wheel spin that
// leaves [0, 360), a flip that rolls the wrong amount or forgets to roll back its overshoot, a fall that
// lands inside the floor or above it, matrices that lose the spin or the lean, and engine and brake
// sounds that do not follow the speed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "support/game_world.h"

using namespace game_world;

namespace {

constexpr float kDegree = 0.0174532924f;

Matrix4 rotation(float degrees, glm::vec3 axis) {
  return glm::rotate(Matrix4(1.0f), degrees * kDegree, axis);
}

void expectMatrixNear(const Matrix4& actual, const Matrix4& expected, float tolerance) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      EXPECT_NEAR(actual[c][r], expected[c][r], tolerance) << "element " << c * 4 + r;
}

bool wheelsTouchFloor() {
  return vehicle().floor->collidesWith(&node(kWheels));
}

// The world y of the wheels' lowest point (highest while upside down), the axle being the node's origin.
float wheelSurfaceGap() {
  float axle = position(node(kWheels)).y;
  return vehicle().upsideDown ? kCeilingY - (axle + kWheelRadius) : (axle - kWheelRadius) - kFloorY;
}

class PlayerVehicleTest : public testing::Test {
 protected:
  void SetUp() override { resetWorld(); }
};

TEST_F(PlayerVehicleTest, StartsWithTheWheelsOnTheFloor) {
  EXPECT_TRUE(wheelsTouchFloor());
  EXPECT_NEAR(position(node(kWheels)).y, -1.87f, 1e-6f);
  EXPECT_NEAR(position(node(kWheels)).z, -2.5f, 1e-6f);
}

// --- Speed -----------------------------------------------------------------------------------------------

TEST_F(PlayerVehicleTest, FullAccelerationFromRestTakes1001FramesAtStepOne) {
  int risingFrames = 0;
  float last = vehicle().speed;
  for (int i = 0; i < 1100; ++i) {
    vehicleFrames(1, 1.0f, true);
    if (vehicle().speed > last) ++risingFrames;
    last = vehicle().speed;
  }
  EXPECT_EQ(risingFrames, 1001);
  EXPECT_GE(vehicle().speed, 1.0f);
  EXPECT_LT(vehicle().speed, 1.0f + 0.001f);
  EXPECT_NEAR(vehicle().speed, 1.00099f, 2e-5f);
  EXPECT_NEAR(vehicle().spinStep, vehicle().speed * 180 / 0.4382521751757762, 1e-3);
}

TEST_F(PlayerVehicleTest, AcceleratingScalesWithTheStep) {
  struct Case {
    float step;
    int frames;
    float speed;
  };
  for (Case c : {Case{1.0f, 10, 0.010f}, Case{2.0f, 10, 0.020f}, Case{0.5f, 10, 0.005f}}) {
    resetWorld();
    vehicleFrames(c.frames, c.step, true);
    EXPECT_NEAR(vehicle().speed, c.speed, 1e-6f) << "step " << c.step;
  }
}

TEST_F(PlayerVehicleTest, NoAccelerationBrakingOrFlipWithoutFloorContact) {
  moveScooter(kVoidX, 0, 0);
  vehicle().step = 1;
  vehicle().accelerate();
  EXPECT_EQ(vehicle().speed, 0.0f);
  EXPECT_TRUE(vehicle().engineSound->getIsPaused());
  vehicle().speed = 0.5f;
  vehicle().brake();
  EXPECT_EQ(vehicle().speed, 0.5f);
  vehicle().startFlip();
  EXPECT_FALSE(vehicle().flipping);
}

TEST_F(PlayerVehicleTest, BrakingFromSpeedLeavesASmallNegativeSpeedThenStops) {
  vehicleFrames(2, 1.0f, true);
  ASSERT_NEAR(vehicle().speed, 0.002f, 1e-7f);
  vehicle().step = 1;
  vehicle().brake();
  EXPECT_NEAR(vehicle().speed, -0.002f, 1e-7f);
  EXPECT_LT(vehicle().spinStep, 0.0f);
  // The sound gets the negative speed unchanged: a little below 1.0 and 0.2.
  EXPECT_NEAR(vehicle().engineSound->playbackSpeed, 0.994f, 1e-6f);
  EXPECT_NEAR(vehicle().engineSound->volume, 0.198f, 1e-6f);
  EXPECT_FALSE(vehicle().brakeSound->getIsPaused());
  // The scooter creeps backwards until the next braking frame.
  float z = position(node(kBody)).z;
  vehicleFrames(1, 1.0f);
  EXPECT_GT(position(node(kBody)).z, z);
  vehicle().brake();
  EXPECT_EQ(vehicle().speed, 0.0f);
  EXPECT_EQ(vehicle().spinStep, 0.0f);
  EXPECT_TRUE(vehicle().brakeSound->getIsPaused());
}

TEST_F(PlayerVehicleTest, BrakingAtRestKeepsTheBrakeSoundPaused) {
  for (int i = 0; i < 5; ++i) {
    vehicle().step = 1;
    vehicle().brake();
    EXPECT_TRUE(vehicle().brakeSound->getIsPaused());
  }
  EXPECT_EQ(vehicle().speed, 0.0f);
}

TEST_F(PlayerVehicleTest, EngineSoundFollowsTheSpeed) {
  EXPECT_TRUE(vehicle().engineSound->getIsPaused());
  vehicleFrames(1, 1.0f, true);
  EXPECT_FALSE(vehicle().engineSound->getIsPaused()) << "the first acceleration starts the engine";
  vehicleFrames(499, 1.0f, true);
  ASSERT_NEAR(vehicle().speed, 0.5f, 1e-4f);
  EXPECT_NEAR(vehicle().engineSound->playbackSpeed, 2.5f, 1e-3f);
  EXPECT_NEAR(vehicle().engineSound->volume, 0.7f, 1e-3f);
  // Coasting keeps the last pitch and volume.
  vehicleFrames(20, 1.0f);
  EXPECT_NEAR(vehicle().engineSound->playbackSpeed, 2.5f, 1e-3f);
  // Braking sets them from the reduced speed.
  vehicle().brake();
  EXPECT_NEAR(vehicle().engineSound->playbackSpeed, vehicle().speed * 3 + 1, 1e-6f);
  EXPECT_NEAR(vehicle().engineSound->volume, vehicle().speed + 0.2f, 1e-6f);
}

TEST_F(PlayerVehicleTest, ResetPausesTheEngineAtVolumeOneTenthAndPitchOne) {
  vehicleFrames(100, 1.0f, true);
  vehicle().brake();
  ASSERT_FALSE(vehicle().brakeSound->getIsPaused());
  vehicle().reset();
  EXPECT_TRUE(vehicle().engineSound->getIsPaused());
  EXPECT_NEAR(vehicle().engineSound->volume, 0.1f, 1e-7f);
  EXPECT_EQ(vehicle().engineSound->playbackSpeed, 1.0f);
  EXPECT_TRUE(vehicle().brakeSound->getIsPaused());
}

// --- Steering and lean -----------------------------------------------------------------------------------

TEST_F(PlayerVehicleTest, SteeringTurnsByTheStepOverSpeedPlusOne) {
  struct Case {
    float speed;
    float step;
    bool left;
    float turn;
  };
  const Case cases[] = {
      {0.0f, 1.0f, true, 1.0f},   {0.0f, 1.0f, false, -1.0f}, {1.0f, 1.0f, true, 0.5f},
      {1.0f, 1.0f, false, -0.5f}, {0.0f, 2.0f, true, 2.0f},   {0.25f, 1.0f, true, 0.8f},
  };
  for (const Case& c : cases) {
    resetWorld();
    vehicle().speed = c.speed;
    vehicle().step = c.step;
    c.left ? vehicle().steerLeft() : vehicle().steerRight();
    EXPECT_NEAR(vehicle().heading, c.turn, 1e-6f) << "speed " << c.speed << " step " << c.step;
    EXPECT_NEAR(vehicle().lean, c.left ? c.step : -c.step, 1e-6f);
    // A positive heading is a left turn: the body's forward swings towards -x.
    glm::vec3 forward = -glm::vec3(node(kBody).model[2]);
    EXPECT_NEAR(forward.x, -std::sin(c.turn * kDegree), 1e-6f);
  }
}

TEST_F(PlayerVehicleTest, LeanGrowsHalfAStepPerFrameThenHoversAroundTwenty) {
  float low = 100, high = -100;
  for (int frame = 1; frame <= 300; ++frame) {
    vehicle().step = 1;
    vehicle().steerLeft();
    if (frame > 60) high = std::max(high, vehicle().lean);
    vehicle().update();
    if (frame <= 40) {
      EXPECT_NEAR(vehicle().lean, 0.5f * static_cast<float>(frame), 1e-4f) << frame;
    }
    if (frame > 60) low = std::min(low, vehicle().lean);
  }
  EXPECT_NEAR(low, 19.5f, 1e-3f);
  EXPECT_NEAR(high, 20.5f, 1e-3f);
  // Let go: it returns by half a step per frame and ends at 0.
  vehicleFrames(41, 1.0f);
  EXPECT_EQ(vehicle().lean, 0.0f);
}

TEST_F(PlayerVehicleTest, LeanSmallerThanHalfAStepNeverReturns) {
  vehicle().step = 0.3f;
  vehicle().steerLeft();
  ASSERT_NEAR(vehicle().lean, 0.3f, 1e-7f);
  vehicleFrames(50, 1.0f);
  EXPECT_NEAR(vehicle().lean, 0.3f, 1e-5f);
  // Leaning right by as little, the second test brings it over to the left, where it then stays.
  resetWorld();
  vehicle().step = 0.3f;
  vehicle().steerRight();
  vehicleFrames(1, 1.0f);
  EXPECT_NEAR(vehicle().lean, 0.2f, 1e-5f);
  vehicleFrames(50, 1.0f);
  EXPECT_NEAR(vehicle().lean, 0.2f, 1e-5f);
}

TEST_F(PlayerVehicleTest, SteeringDoesNothingDuringAFlip) {
  vehicle().step = 1;
  vehicle().startFlip();
  ASSERT_TRUE(vehicle().flipping);
  Matrix4 body = node(kBody).model;
  vehicle().steerLeft();
  vehicle().steerRight();
  EXPECT_EQ(vehicle().heading, 0.0f);
  EXPECT_EQ(vehicle().lean, 0.0f);
  EXPECT_EQ(node(kBody).model, body);
}

// --- Camera ----------------------------------------------------------------------------------------------

TEST_F(PlayerVehicleTest, CameraClosesOnTheHeadingGeometricallyAboutThePointAhead) {
  for (int i = 0; i < 10; ++i) {
    vehicle().step = 1;
    vehicle().steerLeft();
  }
  ASSERT_NEAR(vehicle().heading, 10.0f, 1e-5f);
  glm::vec3 pivot = cameraPosition() + 2.0f * cameraForward();
  float gap = vehicle().cameraYaw - vehicle().heading;
  for (int frame = 0; frame < 30; ++frame) {
    vehicleFrames(1, 1.0f);
    float next = vehicle().cameraYaw - vehicle().heading;
    EXPECT_NEAR(next / gap, 0.95f, 1e-4f) << frame;
    gap = next;
    glm::vec3 nowPivot = cameraPosition() + 2.0f * cameraForward();
    EXPECT_NEAR(glm::distance(nowPivot, pivot), 0.0f, 1e-4f) << "the camera pivots about the scooter";
  }
  // The camera's turn matches what it closed of the gap.
  float yaw = std::atan2(-cameraForward().x, -cameraForward().z) / kDegree;
  EXPECT_NEAR(yaw, vehicle().cameraYaw, 1e-3f);
}

TEST_F(PlayerVehicleTest, CameraStandsStillOnceTheYawEqualsTheHeading) {
  Matrix4 before = *vehicle().camera->matrix;
  vehicleFrames(5, 1.0f);
  EXPECT_EQ(*vehicle().camera->matrix, before);
}

TEST_F(PlayerVehicleTest, StartingAFlipSwingsTheCameraBehindTheScooterAtOnce) {
  for (int i = 0; i < 10; ++i) {
    vehicle().step = 1;
    vehicle().steerLeft();
  }
  vehicle().startFlip();
  EXPECT_EQ(vehicle().cameraYaw, vehicle().heading);
  float yaw = std::atan2(-cameraForward().x, -cameraForward().z) / kDegree;
  EXPECT_NEAR(yaw, 10.0f, 1e-3f);
}

// --- Motion ----------------------------------------------------------------------------------------------

TEST_F(PlayerVehicleTest, WheelSpinStaysWithinAFullTurn) {
  struct Case {
    float angle;
    float spin;
    float expected;
  };
  for (Case c : {Case{359, 3, 2}, Case{357, 3, 0}, Case{356, 3, 359}, Case{0, 0, 0}}) {
    resetWorld();
    vehicle().spinAngle = c.angle;
    vehicle().spinStep = c.spin;
    vehicleFrames(1, 1.0f);
    EXPECT_FLOAT_EQ(vehicle().spinAngle, c.expected) << c.angle << " + " << c.spin;
  }
}

TEST_F(PlayerVehicleTest, SpinPerFrameDoesNotDependOnTheStep) {
  vehicle().spinStep = 10;
  vehicleFrames(1, 3.0f);
  EXPECT_FLOAT_EQ(vehicle().spinAngle, 10.0f);
}

// The wheels' matrix turns by a whole turn and more every frame at full speed; the float rounding of
// thousands of such turns once pitched it enough that the axle, moving along it, sank into the floor
// and fell through it on a long course.
TEST_F(PlayerVehicleTest, TheAxleStaysOnTheBodyThroughAFullSpeedRun) {
  vehicle().speed = 0.9995f;
  vehicleFrames(1, 1.0f, true);  // reaches full speed and its spin
  float farthest = 0;
  for (int i = 0; i < 3000; ++i) {
    vehicleFrames(1, 1.0f);
    farthest = std::max(farthest, glm::distance(position(node(kWheels)), position(node(kBody))));
  }
  EXPECT_LT(farthest, 0.06f);
  EXPECT_GT(vehicle().spinStep, 400.0f);
}

TEST_F(PlayerVehicleTest, SkyBoxAndCameraMoveWithTheScooterInEveryOrientation) {
  // Turned 30 degrees, upright and then upside down: the world motion of the body, the sky box and the
  // camera must agree in x and z.
  for (int i = 0; i < 30; ++i) {
    vehicle().step = 1;
    vehicle().steerLeft();
  }
  // Starting a flip brings the camera straight behind, so that it does not turn while moving; the flip
  // itself is called off at once.
  vehicle().startFlip();
  vehicle().flipping = false;
  for (bool flip : {false, true}) {
    if (flip) {
      vehicle().startFlip();
      vehicleFrames(36, 1.0f);
      ASSERT_TRUE(vehicle().upsideDown);
    }
    vehicle().speed = 0.3f;
    glm::vec3 body = position(node(kBody)), sky = position(node(kSkybox)), cam = cameraPosition();
    vehicleFrames(10, 1.0f);
    glm::vec3 bodyMove = position(node(kBody)) - body;
    glm::vec3 skyMove = position(node(kSkybox)) - sky;
    glm::vec3 camMove = cameraPosition() - cam;
    EXPECT_NEAR(glm::length(glm::vec2(bodyMove.x, bodyMove.z)), 3.0f, 1e-3f);
    EXPECT_NEAR(skyMove.x, bodyMove.x, 1e-3f) << "upside down " << flip;
    EXPECT_NEAR(skyMove.z, bodyMove.z, 1e-3f) << "upside down " << flip;
    EXPECT_NEAR(camMove.x, bodyMove.x, 1e-3f) << "upside down " << flip;
    EXPECT_NEAR(camMove.z, bodyMove.z, 1e-3f) << "upside down " << flip;
    EXPECT_EQ(skyMove.y, 0.0f);
    vehicle().speed = 0;
  }
}

TEST_F(PlayerVehicleTest, MatricesEndWithTheSpinAndTheLeanThroughEveryManoeuvre) {
  // Accelerate while steering, coast, flip over, brake, fall and land, flip back: throughout, the wheels
  // are the body turned back by the spin and the rider is the body leaned.
  auto check = [](const char* when) {
    SCOPED_TRACE(when);
    expectMatrixNear(node(kWheels).model, node(kBody).model * rotation(-vehicle().spinAngle, {1, 0, 0}),
                     2e-4f);
    expectMatrixNear(node(kRider).model, node(kBody).model * rotation(vehicle().lean, {0, 0, 1}), 2e-4f);
  };
  for (int i = 0; i < 120; ++i) {
    vehicle().step = 1.3f;
    vehicle().accelerate();
    if (i % 3 != 0) vehicle().steerLeft();
    vehicle().update();
  }
  check("after accelerating through a turn");
  vehicle().step = 1.5f;
  vehicle().startFlip();
  vehicleFrames(26, 1.5f);
  ASSERT_TRUE(vehicle().upsideDown);
  check("after a flip with a roll back");
  for (int i = 0; i < 10; ++i) {
    vehicle().step = 0.7f;
    vehicle().steerRight();
    vehicle().brake();
    vehicle().update();
  }
  check("after braking upside down");
  vehicle().startFlip();
  vehicleFrames(50, 0.9f);
  ASSERT_FALSE(vehicle().upsideDown);
  moveScooter(0, 1.0f, 0);
  vehicleFrames(10, 1.0f);
  ASSERT_FALSE(vehicle().falling);
  check("after a fall and landing");
}

// --- Falling and landing ---------------------------------------------------------------------------------

TEST_F(PlayerVehicleTest, FallingTakesTheHeightOverAFifthOfAStepAndLandsTouching) {
  struct Case {
    float height;
    float step;
  };
  for (Case c : {Case{2.0f, 1.0f}, Case{2.1f, 1.0f}, Case{3.05f, 1.5f}, Case{0.5f, 0.25f}}) {
    SCOPED_TRACE(testing::Message() << "height " << c.height << " step " << c.step);
    resetWorld();
    moveScooter(0, c.height, 0);
    float sky = position(node(kSkybox)).y;
    int frames = 0;
    while (frames < 1000) {
      vehicleFrames(1, c.step);
      ++frames;
      if (!vehicle().falling) break;
    }
    float expected = c.height / (0.2f * c.step);
    EXPECT_GE(static_cast<float>(frames), expected);
    EXPECT_LE(static_cast<float>(frames), expected + 2);
    EXPECT_TRUE(wheelsTouchFloor());
    EXPECT_GT(wheelSurfaceGap(), -0.01f - 1e-4f) << "lowered by one landing step after the last contact";
    EXPECT_LT(wheelSurfaceGap(), 0.0f);
    // Body, rider and camera came up with the wheels; the sky box stayed down, one 0.2 per falling frame.
    EXPECT_NEAR(position(node(kBody)).y, position(node(kWheels)).y, 1e-4f);
    EXPECT_NEAR(cameraPosition().y - position(node(kBody)).y, 0.87f, 1e-4f);
    EXPECT_NEAR(position(node(kSkybox)).y, sky - 0.2f * static_cast<float>(frames - 1), 1e-3f);
  }
}

TEST_F(PlayerVehicleTest, ALandingLiftsTheWheelsInHundredthsOutOfTheFloor) {
  // Pushed 0.155 into the floor: the correction lifts 16 times, lowers once, so 0.15 up in all.
  moveScooter(0, 1.0f, 0);
  vehicleFrames(1, 1.0f);
  ASSERT_TRUE(vehicle().falling);
  moveScooter(0, -0.945f, 0);  // the wheels' bottom at -2.355, the floor at -2.2
  float wheels = position(node(kWheels)).y;
  float body = position(node(kBody)).y;
  float camera = cameraPosition().y;
  vehicleFrames(1, 1.0f);
  EXPECT_FALSE(vehicle().falling);
  EXPECT_NEAR(position(node(kWheels)).y - wheels, 0.15f, 1e-4f);
  EXPECT_NEAR(position(node(kBody)).y - body, 0.15f, 1e-4f);
  EXPECT_NEAR(position(node(kRider)).y - body, 0.15f, 1e-4f);
  EXPECT_NEAR(cameraPosition().y - camera, 0.15f, 1e-4f);
}

// --- The flip --------------------------------------------------------------------------------------------

TEST_F(PlayerVehicleTest, AFlipAtStepOneRollsFiveDegreesFor36FramesOntoTheCeiling) {
  vehicle().step = 1;
  vehicle().startFlip();
  for (int frame = 1; frame <= 35; ++frame) {
    vehicleFrames(1, 1.0f);
    EXPECT_EQ(vehicle().flipProgress, 5 * frame);
    EXPECT_TRUE(vehicle().flipping);
  }
  vehicleFrames(1, 1.0f);
  EXPECT_FALSE(vehicle().flipping);
  EXPECT_TRUE(vehicle().upsideDown);
  EXPECT_EQ(vehicle().flipProgress, 0);
  EXPECT_NEAR(position(node(kWheels)).y, 1.87f, 1e-4f);
  EXPECT_NEAR(cameraPosition().y, 1.0f, 1e-4f) << "the camera rises 2, from -1";
  EXPECT_NEAR(node(kBody).model[1].y, -1.0f, 1e-5f) << "the scooter's up points down";
  EXPECT_NEAR(cameraPlacement()[1].y, -1.0f, 1e-5f) << "so does the camera's";
  vehicleFrames(1, 1.0f);
  EXPECT_TRUE(vehicle().onFloor) << "the wheels touch the ceiling";
  EXPECT_FALSE(vehicle().falling);
}

TEST_F(PlayerVehicleTest, AFlipAtStepOneAndAHalfOvershootsTo182AndRollsBackTwo) {
  vehicle().step = 1.5f;
  vehicle().startFlip();
  vehicleFrames(25, 1.5f);
  EXPECT_EQ(vehicle().flipStep, 7);
  EXPECT_EQ(vehicle().flipProgress, 175);
  float rise = position(node(kBody)).y;
  vehicleFrames(1, 1.5f);
  EXPECT_FALSE(vehicle().flipping);
  EXPECT_TRUE(vehicle().upsideDown);
  // Rolled back to exactly 180: the scooter's up points straight down, its side straight along -x.
  EXPECT_NEAR(node(kBody).model[1].y, -1.0f, 1e-5f);
  EXPECT_NEAR(node(kBody).model[0].x, -1.0f, 1e-5f);
  EXPECT_NEAR(cameraPlacement()[0].x, -1.0f, 1e-5f);
  // The rise overshoot (3.74 x 182/180) pushed the wheels 0.05 into the ceiling; the landing correction
  // took them out again but kept them touching.
  EXPECT_GT(position(node(kBody)).y, rise);
  EXPECT_TRUE(wheelsTouchFloor());
  EXPECT_LT(wheelSurfaceGap(), 0.0f);
  EXPECT_GT(wheelSurfaceGap(), -0.01f - 1e-4f);
}

TEST_F(PlayerVehicleTest, AFlipWithAStepBelowOneFifthMakesNoProgressUntilANewRace) {
  vehicle().step = 0.15f;
  vehicle().startFlip();
  vehicleFrames(300, 0.15f);
  EXPECT_TRUE(vehicle().flipping);
  EXPECT_EQ(vehicle().flipProgress, 0);
  EXPECT_EQ(vehicle().flipStep, 0);
  EXPECT_FALSE(vehicle().upsideDown);
  vehicleFrames(5, 1.0f);
  EXPECT_EQ(vehicle().flipProgress, 25) << "a longer frame moves it on";
  vehicle().reset();
  EXPECT_FALSE(vehicle().flipping);
  EXPECT_EQ(vehicle().flipProgress, 0);
}

TEST_F(PlayerVehicleTest, TwoFlipsRestoreTheOrientationAndTheSignsOfHeadingAndYaw) {
  for (int i = 0; i < 12; ++i) {
    vehicle().step = 1;
    vehicle().steerLeft();
  }
  vehicleFrames(3, 1.0f);
  ASSERT_GT(vehicle().heading, 0.0f);
  ASSERT_GT(vehicle().cameraYaw, 0.0f);
  ASSERT_NE(vehicle().cameraYaw, vehicle().heading);
  float heading = vehicle().heading;
  const bool expectedUpsideDown[] = {true, false};
  for (int flip = 0; flip < 2; ++flip) {
    vehicle().step = 1;
    vehicle().startFlip();
    vehicleFrames(36, 1.0f);
    ASSERT_FALSE(vehicle().flipping);
    EXPECT_EQ(vehicle().upsideDown, expectedUpsideDown[flip]);
    float sign = flip == 0 ? -1.0f : 1.0f;
    EXPECT_FLOAT_EQ(vehicle().heading, sign * heading);
    EXPECT_FLOAT_EQ(vehicle().cameraYaw, sign * heading);
  }
  EXPECT_NEAR(position(node(kWheels)).y, -1.87f, 1e-4f) << "back on the floor";
  EXPECT_NEAR(node(kBody).model[1].y, 1.0f, 1e-5f);
  EXPECT_TRUE(wheelsTouchFloor());
}

TEST_F(PlayerVehicleTest, FlipPlaysItsSoundAtSixTenths) {
  size_t mark = soundMark();
  vehicle().step = 1;
  vehicle().startFlip();
  vehicle().startFlip();  // already flipping: nothing more
  ASSERT_EQ(soundsPlayedSince(mark), std::vector<std::string>{"Sharp_wipe_reverb.ogg"});
  const Sound& flip = vehicle().soundEngine->sounds[mark];
  EXPECT_NEAR(flip.volume, 0.6f, 1e-7f);
  EXPECT_FALSE(flip.getIsPaused());
  EXPECT_FALSE(flip.looped);
}

// --- Lights and reset ------------------------------------------------------------------------------------

TEST_F(PlayerVehicleTest, LightsFollowTheBodyOnItsOwnUpSide) {
  for (int i = 0; i < 30; ++i) {
    vehicle().step = 1;
    vehicle().steerLeft();
  }
  vehicleFrames(1, 1.0f);
  float h = vehicle().heading * kDegree;
  glm::vec4 body = node(kBody).model[3];
  EXPECT_NEAR(glm::distance(*vehicle().followLight->position, body + glm::vec4(33, 1, 68, 0)), 0.0f, 1e-5f);
  glm::vec4 upright(-2 * std::sin(h), 0.5f, -2 * std::cos(h), 0);
  EXPECT_NEAR(glm::distance(*vehicle().headLight->position, body + upright), 0.0f, 1e-5f);
  vehicle().startFlip();
  vehicleFrames(1, 1.0f);
  h = vehicle().heading * kDegree;
  body = node(kBody).model[3];
  glm::vec4 flipping(-2 * std::sin(h), 0, -2 * std::cos(h), 0);
  EXPECT_NEAR(glm::distance(*vehicle().headLight->position, body + flipping), 0.0f, 1e-5f);
  vehicleFrames(35, 1.0f);
  ASSERT_TRUE(vehicle().upsideDown);
  h = vehicle().heading * kDegree;
  body = node(kBody).model[3];
  glm::vec4 upsideDown(2 * std::sin(h), -0.5f, -2 * std::cos(h), 0);
  EXPECT_NEAR(glm::distance(*vehicle().headLight->position, body + upsideDown), 0.0f, 1e-5f);
  EXPECT_EQ((*vehicle().headLight->position).w, 1.0f);
}

TEST_F(PlayerVehicleTest, ResetPutsEveryNodeTheCameraAndTheStateBack) {
  std::vector<Matrix4> start;
  for (SceneNode* n : vehicle().nodes) start.push_back(n->model);
  Matrix4 camera = *vehicle().camera->matrix;
  vehicleFrames(200, 1.0f, true);
  vehicle().steerLeft();
  vehicle().startFlip();
  vehicleFrames(10, 1.0f);
  vehicle().timeDigits = {1, 2, 3, 4, 5, 6};
  vehicle().reset();
  for (size_t i = 0; i < start.size(); ++i) EXPECT_EQ(vehicle().nodes[i]->model, start[i]) << "node " << i;
  EXPECT_EQ(*vehicle().camera->matrix, camera);
  EXPECT_EQ(vehicle().speed, 0.0f);
  EXPECT_EQ(vehicle().heading, 0.0f);
  EXPECT_EQ(vehicle().cameraYaw, 0.0f);
  EXPECT_EQ(vehicle().spinAngle, 0.0f);
  EXPECT_EQ(vehicle().spinStep, 0.0f);
  EXPECT_EQ(vehicle().lean, 0.0f);
  EXPECT_EQ(vehicle().step, 0.0f);
  EXPECT_FALSE(vehicle().flipping);
  EXPECT_FALSE(vehicle().upsideDown);
  EXPECT_EQ(vehicle().flipProgress, 0);
  EXPECT_EQ(vehicle().timeDigits, (std::array<int, 6>{}));
  EXPECT_TRUE(wheelsTouchFloor()) << "the collision transforms were refreshed too";
}

}  // namespace
