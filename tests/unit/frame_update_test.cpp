// Guards the per-frame update against: frame time made into the wrong number of steps, or a stall that
// makes a jump of the world, driving
// keys that do not reach the scooter or a brake sound left on after the key is let go, command keys that
// act while held or more than once, act on a press too short for a frame, print other words or act in
// another order, a free camera that still drives the scooter or does not return with a new race, an 'R'
// remembered from free-camera mode, mouse look that turns the wrong way or by the wrong amount, and a
// frame-rate line missing or printed twice. (The wireframe and transparency keys need a GL context: the
// GL command-key test covers them.)
#include <gtest/gtest.h>

#include <cmath>

#include "support/game_world.h"

using namespace game_world;
using namespace glfw2;

namespace {

constexpr float kDegree = 0.0174532924f;

float degreesBetween(glm::vec3 a, glm::vec3 b) {
  double cosine = glm::dot(glm::dvec3(glm::normalize(a)), glm::dvec3(glm::normalize(b)));
  return static_cast<float>(std::acos(std::min(1.0, cosine)) / kDegree);
}

void pointMouseAt(int x, int y) {
  injectedInput().mouseX = x;
  injectedInput().mouseY = y;
}

class FrameUpdateTest : public testing::Test {
 protected:
  void SetUp() override {
    resetWorld();
    pointMouseAt(kWidth / 2, kHeight / 2);  // where mouse look leaves it: the view barely creeps
    frameAt(t_ = 0);
  }
  std::string next() { return frameAt(t_ += kFrame); }
  std::string tap(int key) { return tapKey(key, t_); }
  std::string holdFor(int key, int frames) {
    press(key);
    std::string printed;
    for (int i = 0; i < frames; ++i) printed += next();
    release(key);
    return printed + next();
  }

  double t_ = 0;
};

TEST_F(FrameUpdateTest, FrameTimeIsMadeIntoWholeStepsAndTheRestWaitsForTheNextFrame) {
  frameAt(t_ = 0.02);
  EXPECT_NEAR(raceClock().frameTime, 0.02f, 1e-6f);
  EXPECT_EQ(raceClock().raceSteps, 1);
  EXPECT_EQ(vehicle().step, 1.0f);
  EXPECT_NEAR(raceClock().pendingTime, 0.02f - kStepSeconds, 1e-6f);
  // Frames far shorter than a step add up until they make one.
  int frames = 0;
  while (raceClock().raceSteps == 1) {
    frameAt(t_ += 0.001);
    ++frames;
  }
  EXPECT_EQ(frames, 12);  // 4.2 ms waited; 11.6 more make the step
  EXPECT_EQ(raceClock().raceSteps, 2);
  EXPECT_FLOAT_EQ(raceClock().raceTime(), 2 * kStepSeconds);
  // A long frame makes at most a fifth of a second of steps: a stall slows the game instead of skipping.
  frameAt(t_ += 3.0);
  EXPECT_EQ(raceClock().raceSteps, 2 + kMaxStepsPerFrame);
  EXPECT_LT(raceClock().pendingTime, kStepSeconds);
  // In free-camera mode the frame time is the frame's own too.
  config().freeCamera = true;
  frameAt(t_ += 0.1);
  frameAt(t_ += 0.05);
  EXPECT_NEAR(raceClock().frameTime, 0.05f, 1e-5f);
  EXPECT_EQ(raceClock().raceSteps, 2 + kMaxStepsPerFrame) << "the race stands still";
}

TEST_F(FrameUpdateTest, DrivingKeysReachTheScooter) {
  press('W');
  for (int i = 0; i < 100; ++i) next();
  release('W');
  EXPECT_NEAR(vehicle().speed, 0.1f, 1e-3f);
  EXPECT_LT(position(node(kBody)).z, -2.5f - 4.0f);
  press('A');
  next();
  EXPECT_GT(vehicle().heading, 0.0f);
  EXPECT_GT(vehicle().lean, 0.0f);
  release('A');
  press('D');
  next();
  next();
  EXPECT_LT(vehicle().heading, 0.0f);
  release('D');
  press('S');
  next();
  EXPECT_LT(vehicle().speed, 0.1f);
  EXPECT_FALSE(vehicle().brakeSound->getIsPaused()) << "braking from speed brings the brake sound in";
  release('S');
  next();
  EXPECT_TRUE(vehicle().brakeSound->getIsPaused()) << "paused in the first frame without the key";
  press(key::space);
  next();
  EXPECT_TRUE(vehicle().flipping);
}

TEST_F(FrameUpdateTest, HoldingAKeyActsOnceAfterReleaseAndAPressBetweenFramesIsNotSeen) {
  EXPECT_EQ(holdFor(key::f10, 50), "bloom off\n");
  EXPECT_FALSE(config().bloom);
  EXPECT_EQ(next(), "");
  // Pressed and released between two updates: the update never sees it held.
  press(key::f10);
  release(key::f10);
  EXPECT_EQ(next(), "");
  EXPECT_FALSE(config().bloom);
  EXPECT_EQ(tap(key::f10), "bloom on\n");
}

TEST_F(FrameUpdateTest, CommandKeysPrintTheirMessagesFromTheStartingSwitches) {
  struct Case {
    int key;
    int presses;
    const char* printed;
  };
  const Case cases[] = {
      {key::f5, 3,
       "Mipmapping quality set to: nearest neighbor\nMipmapping quality set to: linear\n"
       "Mipmapping quality set to: none\n"},
      {key::f8, 1, "Non-functioning shadows off\n"},
      {key::f8, 2, "Non-functioning shadows off\nNon-functioning shadows on (TEST)\n"},
      {key::f4, 2, "texture filtering mode: nearest neighbor\ntexture filtering mode: linear\n"},
      {key::f10, 2, "bloom off\nbloom on\n"},
      {key::f2, 1, ""},
      {key::f11, 2, ""},
  };
  for (const Case& c : cases) {
    SetUp();
    std::string printed;
    for (int i = 0; i < c.presses; ++i) printed += tap(c.key);
    if (c.key == key::f2) printed = printed.substr(0, printed.find("fps: "));
    EXPECT_EQ(printed, c.printed) << "key " << c.key << " x" << c.presses;
  }
  SetUp();
  for (int i = 0; i < 3; ++i) tap(key::f5);
  EXPECT_EQ(config().mipmapMode, 2);
  tap(key::f8);
  EXPECT_FALSE(config().shadowSwitch);
  tap(key::f4);
  EXPECT_TRUE(config().magFilterSwitch);
}

TEST_F(FrameUpdateTest, KeysReleasedTogetherActInTheirFixedOrder) {
  for (int key : {key::f10, key::f8, key::f5, key::f4}) press(key);
  EXPECT_EQ(next(), "");
  for (int key : {key::f10, key::f8, key::f5, key::f4}) release(key);
  EXPECT_EQ(next(),
            "texture filtering mode: nearest neighbor\nMipmapping quality set to: nearest neighbor\n"
            "Non-functioning shadows off\nbloom off\n");
}

TEST_F(FrameUpdateTest, F11MutesTheMusicWithoutStoppingIt) {
  ASSERT_NEAR(vehicle().music->volume, 0.4f, 1e-7f);
  EXPECT_EQ(tap(key::f11), "");
  EXPECT_FALSE(config().music);
  EXPECT_EQ(vehicle().music->volume, 0.0f);
  EXPECT_FALSE(vehicle().music->getIsPaused());
  EXPECT_EQ(tap(key::f11), "");
  EXPECT_TRUE(config().music);
  EXPECT_NEAR(vehicle().music->volume, 0.4f, 1e-7f);
}

TEST_F(FrameUpdateTest, ShowFpsPrintsOneLinePerFrame) {
  tap(key::f2);
  ASSERT_TRUE(raceClock().showFps);
  frameAt(t_ = 2.0);
  EXPECT_EQ(frameAt(t_ = 2.125), "fps: 8\n");
  EXPECT_EQ(frameAt(t_ = 2.375), "fps: 4\n");
  std::string printed;
  for (int i = 0; i < 10; ++i) printed += next();
  size_t lines = 0;
  for (size_t at = printed.find("fps: "); at != std::string::npos; at = printed.find("fps: ", at + 1))
    ++lines;
  EXPECT_EQ(lines, 10u);
  tap(key::f2);
  EXPECT_EQ(next(), "");
}

TEST_F(FrameUpdateTest, F12FreezesTheScooterAndItsSecondPressStartsANewRace) {
  press('W');
  for (int i = 0; i < 30; ++i) next();
  release('W');
  EXPECT_EQ(tap(key::f12), "free camera mode on\n");
  ASSERT_TRUE(config().freeCamera);
  const Matrix4 body = node(kBody).model;
  const float speed = vehicle().speed;
  // W now moves the camera along its own axis, 0.08 per step's time however the frames fall; the scooter
  // stays.
  const glm::vec3 camera = cameraPosition();
  press('W');
  double moving = 0;
  for (int i = 0; i < 10; ++i) {
    frameAt(t_ += 0.002 * (i + 1));
    moving += 0.002 * (i + 1);
  }
  release('W');
  EXPECT_NEAR(glm::distance(cameraPosition(), camera), 0.08 * moving * kStepsPerSecond, 1e-4f);
  EXPECT_EQ(node(kBody).model, body);
  EXPECT_EQ(vehicle().speed, speed);
  EXPECT_EQ(tap(key::f12), "\n---NEW RACE---\nfree camera mode off\n");
  EXPECT_FALSE(config().freeCamera);
  EXPECT_EQ(glfwGetTime(), 0.0);
  EXPECT_EQ(vehicle().speed, 0.0f);
  EXPECT_EQ(node(kBody).model, *node(kBody).initialModel);
  EXPECT_EQ(*vehicle().camera->matrix, *vehicle().camera->initialMatrix);
}

TEST_F(FrameUpdateTest, FreeCameraKeysMoveAlongTheCamerasOwnAxes) {
  config().freeCamera = true;
  config().mouseLook = false;
  struct Case {
    int key;
    glm::vec3 along;  // in the camera's own axes
  };
  for (Case c : {Case{'A', {-1, 0, 0}}, Case{'D', {1, 0, 0}}, Case{'W', {0, 0, -1}}, Case{'S', {0, 0, 1}}}) {
    const glm::mat4 placement = cameraPlacement();
    press(c.key);
    next();
    release(c.key);
    glm::vec3 expected = glm::vec3(placement[3]) + 0.08f * glm::vec3(placement * glm::vec4(c.along, 0));
    EXPECT_NEAR(glm::distance(cameraPosition(), expected), 0.0f, 1e-5f) << "key " << char(c.key);
  }
}

TEST_F(FrameUpdateTest, RInFreeCameraModeIsNeverActedOn) {
  config().freeCamera = true;
  press('R');
  for (int i = 0; i < 5; ++i) EXPECT_EQ(next(), "");
  EXPECT_FALSE(raceClock().keyPending[kKeyR]);
  release('R');
  EXPECT_EQ(next(), "");
  // Back in driving mode (with its own new race), nothing of the R is left.
  EXPECT_EQ(tap(key::f12), "\n---NEW RACE---\nfree camera mode off\n");
  for (int i = 0; i < 5; ++i) EXPECT_EQ(next(), "");
}

TEST_F(FrameUpdateTest, MouseLookTurnsTowardsThePointerByThirtyDegreesPerWindow) {
  config().freeCamera = true;
  struct Case {
    int x, y;
    float degrees;
    float right;  // sign of the forward vector's change in x (camera's right)
    float up;     // and in y
  };
  const Case cases[] = {
      {600, 300, 7.5f, 1, 0},   // a quarter window right
      {200, 300, 7.5f, -1, 0},  // a quarter window left
      {400, 150, 7.5f, 0, 1},   // a quarter window up
      {400, 450, 7.5f, 0, -1},  // a quarter window down
      {800, 0, 30.0f, 1, 1},    // the top right corner: 15 + 15
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    vehicle().camera->reset();
    glm::vec3 before = cameraForward();
    pointMouseAt(c.x, c.y);
    next();
    glm::vec3 after = cameraForward();
    EXPECT_NEAR(degreesBetween(before, after), c.degrees, 1e-3f);
    glm::vec3 change = after - before;
    if (c.right != 0) {
      EXPECT_GT(change.x * c.right, 0.0f);
    }
    if (c.up != 0) {
      EXPECT_GT(change.y * c.up, 0.0f);
    }
    EXPECT_EQ(injectedInput().mouseX, kWidth / 2) << "the pointer goes back to the centre";
    EXPECT_EQ(injectedInput().mouseY, kHeight / 2);
  }
}

TEST_F(FrameUpdateTest, WithThePointerAtTheCentreTheViewStillCreepsAboutItsSideAxis) {
  config().freeCamera = true;
  pointMouseAt(kWidth / 2, kHeight / 2);
  const glm::vec3 before = cameraForward();
  const Matrix4 start = *vehicle().camera->matrix;
  next();
  EXPECT_NE(*vehicle().camera->matrix, start) << "0.00003 degrees is not nothing";
  for (int i = 1; i < 1000; ++i) next();
  // 1000 frames of 0.00003 degrees about the camera's x axis: 0.03 degrees, sideways not at all.
  EXPECT_NEAR(degreesBetween(before, cameraForward()), 0.03f, 0.003f);
  EXPECT_NEAR(cameraForward().x, before.x, 1e-6f);
}

TEST_F(FrameUpdateTest, EscStopsMouseLookAndTheLeftButtonRestoresIt) {
  config().freeCamera = true;
  press(key::esc);
  pointMouseAt(600, 300);
  const Matrix4 start = *vehicle().camera->matrix;
  next();
  release(key::esc);
  EXPECT_FALSE(config().mouseLook);
  EXPECT_EQ(*vehicle().camera->matrix, start);
  EXPECT_EQ(injectedInput().mouseX, 600) << "the pointer is left alone";
  next();
  EXPECT_EQ(*vehicle().camera->matrix, start);
  injectMouseButton(mouse::left, true);
  next();
  injectMouseButton(mouse::left, false);
  EXPECT_TRUE(config().mouseLook);
  EXPECT_NE(*vehicle().camera->matrix, start);
  // Both in the same frame: Esc first, then the button wins.
  press(key::esc);
  injectMouseButton(mouse::left, true);
  next();
  EXPECT_TRUE(config().mouseLook);
}

TEST_F(FrameUpdateTest, CommandKeysWorkInFreeCameraModeToo) {
  config().freeCamera = true;
  config().mouseLook = false;
  EXPECT_EQ(tap(key::f10), "bloom off\n");
  EXPECT_EQ(tap(key::f8), "Non-functioning shadows off\n");
}

}  // namespace
