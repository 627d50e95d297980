// Guards the gamepad against: a resting worn stick or trigger that steers, accelerates or brakes by
// itself, a half-pressed trigger that does nothing, a stick and d-pad that cancel or hide each other, a
// button mapped to the wrong command, a Start that acts while held instead of on release, a pad pulled out
// mid-race whose accelerate and steer stay held (a scooter that speeds on with nobody at the controls), a
// switched-off pad that is still read, and a console that says more than one line when a pad comes and one
// when it goes. The pad is plugged in through the GLFW layer's injected state, as keys are.
#include "platform/gamepad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "support/game_world.h"

using namespace game_world;
using namespace glfw2;

namespace {

constexpr char kPadName[] = "Test Pad";

GamepadState restingPad() {
  GamepadState state;
  state.connected = true;
  state.name = kPadName;
  return state;
}

// The commands a pad holds, as the key letters that do the same ("AW": steer left and accelerate).
std::string heldLetters(const Gamepad& pad) {
  std::string letters;
  for (int key : {int{'A'}, int{'D'}, int{'W'}, int{'S'}, key::space, int{'R'}})
    if (pad.holds(key)) letters += key == key::space ? '_' : static_cast<char>(key);
  return letters;
}

class GamepadTest : public testing::Test {
 protected:
  void SetUp() override {
    resetWorld();
    frameAt(t_ = 0);
  }
  void TearDown() override { stopInjecting(); }
  std::string next() { return frameAt(t_ += kFrame); }
  // Plugs in (or changes) the pad and runs a frame; returns what it printed.
  std::string padFrame(const GamepadState& state) {
    injectGamepad(state);
    return next();
  }

  double t_ = 0;
};

TEST_F(GamepadTest, StatesHoldTheirCommands) {
  struct Case {
    const char* name;
    void (*set)(GamepadState&);
    const char* held;
  };
  const Case cases[] = {
      {"at rest", [](GamepadState&) {}, ""},
      {"worn stick resting off centre", [](GamepadState& s) { s.axes[pad::leftX] = 0.25f; }, ""},
      {"worn stick resting the other way", [](GamepadState& s) { s.axes[pad::leftX] = -0.25f; }, ""},
      {"worn stick resting off centre both ways",
       [](GamepadState& s) {
         s.axes[pad::leftX] = -0.28f;
         s.axes[pad::leftY] = 0.28f;
       },
       ""},
      {"stick just beyond the dead zone, left", [](GamepadState& s) { s.axes[pad::leftX] = -0.35f; }, "A"},
      {"stick just beyond the dead zone, right", [](GamepadState& s) { s.axes[pad::leftX] = 0.35f; }, "D"},
      {"stick full left", [](GamepadState& s) { s.axes[pad::leftX] = -1.0f; }, "A"},
      {"stick straight forward steers nothing", [](GamepadState& s) { s.axes[pad::leftY] = -1.0f; }, ""},
      {"right stick steers nothing", [](GamepadState& s) { s.axes[pad::rightX] = -1.0f; }, ""},
      {"worn triggers resting a little in",
       [](GamepadState& s) {
         s.axes[pad::leftTrigger] = -0.6f;
         s.axes[pad::rightTrigger] = -0.6f;
       },
       ""},
      {"right trigger half pressed", [](GamepadState& s) { s.axes[pad::rightTrigger] = 0.0f; }, "W"},
      {"both triggers half pressed",
       [](GamepadState& s) {
         s.axes[pad::leftTrigger] = 0.0f;
         s.axes[pad::rightTrigger] = 0.0f;
       },
       "WS"},
      {"left trigger fully pressed", [](GamepadState& s) { s.axes[pad::leftTrigger] = 1.0f; }, "S"},
      {"button A", [](GamepadState& s) { s.buttons[pad::a] = true; }, "W"},
      {"button B", [](GamepadState& s) { s.buttons[pad::b] = true; }, "S"},
      {"button X", [](GamepadState& s) { s.buttons[pad::x] = true; }, "_"},
      {"left shoulder", [](GamepadState& s) { s.buttons[pad::leftBumper] = true; }, "_"},
      {"right shoulder", [](GamepadState& s) { s.buttons[pad::rightBumper] = true; }, "_"},
      {"Start", [](GamepadState& s) { s.buttons[pad::start] = true; }, "R"},
      {"buttons with no command",
       [](GamepadState& s) {
         for (int b :
              {pad::y, pad::back, pad::guide, pad::leftThumb, pad::rightThumb, pad::dpadUp, pad::dpadDown})
           s.buttons[b] = true;
       },
       ""},
      {"d-pad left", [](GamepadState& s) { s.buttons[pad::dpadLeft] = true; }, "A"},
      {"d-pad right", [](GamepadState& s) { s.buttons[pad::dpadRight] = true; }, "D"},
      {"stick left and d-pad left",
       [](GamepadState& s) {
         s.axes[pad::leftX] = -1.0f;
         s.buttons[pad::dpadLeft] = true;
       },
       "A"},
      {"stick left and d-pad right, as A and D together",
       [](GamepadState& s) {
         s.axes[pad::leftX] = -1.0f;
         s.buttons[pad::dpadRight] = true;
       },
       "AD"},
      {"worn stick resting left and d-pad right",
       [](GamepadState& s) {
         s.axes[pad::leftX] = -0.25f;
         s.buttons[pad::dpadRight] = true;
       },
       "D"},
      {"trigger and button for the same command",
       [](GamepadState& s) {
         s.axes[pad::rightTrigger] = 1.0f;
         s.buttons[pad::a] = true;
       },
       "W"},
      {"everything at once",
       [](GamepadState& s) {
         s.axes[pad::leftX] = 1.0f;
         s.axes[pad::leftTrigger] = 1.0f;
         s.axes[pad::rightTrigger] = 1.0f;
         s.buttons[pad::x] = true;
         s.buttons[pad::start] = true;
         s.buttons[pad::dpadLeft] = true;
       },
       "ADWS_R"},
      {"axes that read nonsense",
       [](GamepadState& s) {
         for (float& axis : s.axes) axis = std::numeric_limits<float>::quiet_NaN();
       },
       ""},
      {"not connected, whatever it last said",
       [](GamepadState& s) {
         s.connected = false;
         s.axes[pad::rightTrigger] = 1.0f;
         s.axes[pad::leftX] = -1.0f;
         s.buttons[pad::x] = true;
       },
       ""},
  };
  for (const Case& c : cases) {
    GamepadState state = restingPad();
    c.set(state);
    padFrame(state);
    EXPECT_EQ(heldLetters(raceClock().gamepad), c.held) << c.name;
  }
}

// The pad's commands reach the scooter through the frame update, as the keys do, and keys and pad work
// together.
TEST_F(GamepadTest, PadCommandsDriveTheScooter) {
  GamepadState state = restingPad();
  state.axes[pad::rightTrigger] = 1.0f;
  for (int i = 0; i < 100; ++i) padFrame(state);
  EXPECT_NEAR(vehicle().speed, 0.1f, 1e-3f);
  state = restingPad();
  state.axes[pad::leftX] = -1.0f;
  padFrame(state);
  EXPECT_GT(vehicle().heading, 0.0f);
  state.axes[pad::leftX] = 0.0f;
  state.buttons[pad::dpadRight] = true;
  padFrame(state);
  padFrame(state);
  EXPECT_LT(vehicle().heading, 0.0f);
  state = restingPad();
  state.buttons[pad::b] = true;
  const float speed = vehicle().speed;
  padFrame(state);
  EXPECT_LT(vehicle().speed, speed);
  // Braking on the pad and accelerating on the keyboard: both act, as S and W together do.
  press('W');
  const float braking = vehicle().speed;
  padFrame(state);
  EXPECT_NEAR(vehicle().speed, braking - 0.004f + 0.001f, 1e-5f);
  release('W');
  state = restingPad();
  state.buttons[pad::rightBumper] = true;
  padFrame(state);
  EXPECT_TRUE(vehicle().flipping);
}

TEST_F(GamepadTest, StartActsOnRelease) {
  GamepadState state = restingPad();
  state.axes[pad::rightTrigger] = 1.0f;
  for (int i = 0; i < 30; ++i) padFrame(state);
  ASSERT_GT(vehicle().speed, 0.0f);
  state = restingPad();
  state.buttons[pad::start] = true;
  for (int i = 0; i < 20; ++i) EXPECT_EQ(padFrame(state), "") << "held, frame " << i;
  EXPECT_GT(vehicle().speed, 0.0f);
  EXPECT_EQ(padFrame(restingPad()), "\n---NEW RACE---\n");
  EXPECT_EQ(vehicle().speed, 0.0f);
  EXPECT_EQ(padFrame(restingPad()), "") << "once";
}

// A pad pulled out mid-race holds nothing from the very frame it is gone: the scooter neither gains speed
// nor turns in that frame's steps.
TEST_F(GamepadTest, UnpluggingMidRaceReleasesAccelerateAndSteerInThatFrame) {
  GamepadState state = restingPad();
  state.axes[pad::rightTrigger] = 1.0f;
  state.axes[pad::leftX] = -1.0f;
  EXPECT_EQ(padFrame(state), "gamepad found: Test Pad\n");
  for (int i = 0; i < 60; ++i) padFrame(state);
  const float speed = vehicle().speed;
  const float heading = vehicle().heading;
  ASSERT_GT(speed, 0.05f);
  ASSERT_GT(heading, 0.0f);
  GamepadState unplugged = state;  // the last state GLFW had, marked gone
  unplugged.connected = false;
  EXPECT_EQ(frameAt(t_ += 4 * kFrame), "");  // a frame of several steps with the pad still in
  EXPECT_GT(vehicle().speed, speed);
  const float fasterSpeed = vehicle().speed;
  const float turned = vehicle().heading;
  injectGamepad(unplugged);
  EXPECT_EQ(frameAt(t_ += 4 * kFrame), "gamepad gone: Test Pad\n");
  EXPECT_EQ(vehicle().speed, fasterSpeed);
  EXPECT_EQ(vehicle().heading, turned);
  EXPECT_EQ(heldLetters(raceClock().gamepad), "");
}

TEST_F(GamepadTest, TheKeyOffReadsNoPad) {
  config().gamepad = false;
  GamepadState state = restingPad();
  state.axes[pad::rightTrigger] = 1.0f;
  state.buttons[pad::start] = true;
  const int reads = injectedInput().gamepadReads;
  for (int i = 0; i < 30; ++i) EXPECT_EQ(padFrame(state), "");
  EXPECT_EQ(padFrame(restingPad()), "") << "no new race: Start was never seen";
  EXPECT_EQ(injectedInput().gamepadReads, reads);
  EXPECT_EQ(vehicle().speed, 0.0f);
  // The keyboard still drives.
  press('W');
  next();
  EXPECT_GT(vehicle().speed, 0.0f);
}

TEST_F(GamepadTest, OneLineWhenAPadIsFoundAndOneWhenItIsGone) {
  std::string printed;
  for (int i = 0; i < 10; ++i) printed += next();
  EXPECT_EQ(printed, "") << "no pad, no word of one";
  GamepadState state = restingPad();
  EXPECT_EQ(padFrame(state), "gamepad found: Test Pad\n");
  state.axes[pad::rightTrigger] = 1.0f;
  for (int i = 0; i < 10; ++i) printed += padFrame(state);
  EXPECT_EQ(printed, "");
  state.connected = false;
  EXPECT_EQ(padFrame(state), "gamepad gone: Test Pad\n");
  for (int i = 0; i < 10; ++i) printed += padFrame(state);
  EXPECT_EQ(printed, "");
  // Another pad plugged in, then swapped for a third in one frame.
  GamepadState other = restingPad();
  other.name = "Other Pad";
  EXPECT_EQ(padFrame(other), "gamepad found: Other Pad\n");
  other.name = "Third Pad";
  EXPECT_EQ(padFrame(other), "gamepad gone: Other Pad\ngamepad found: Third Pad\n");
  EXPECT_EQ(next(), "");
}

}  // namespace
