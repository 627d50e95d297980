// Guards the input seam's bounds: key codes past 2.7's last key were once accepted up to GLFW 3's last
// key (348) against an array of 2.7's size, so injecting key 330 pressed mouse button 4 and reading such a
// code read past the array. Codes and buttons out of range must change nothing and read as released.
#include <gtest/gtest.h>

#include <climits>

#include "platform/glfw2/glfw2.h"

namespace {

using namespace glfw2;

class Glfw2InputTest : public testing::Test {
 protected:
  void SetUp() override { stopInjecting(); }
  void TearDown() override { stopInjecting(); }

  static void expectNothingPressed() {
    for (int code = 0; code <= key::last; ++code)
      EXPECT_EQ(glfwGetKey(code), action::release) << "key " << code;
    for (int button = 0; button <= mouse::last; ++button)
      EXPECT_EQ(glfwGetMouseButton(button), action::release) << "mouse button " << button;
  }
};

// Just past 2.7's keys, GLFW 3's own key range above them, and far outside.
constexpr int kOutOfRangeKeys[] = {-1, key::last + 1, 330, 333, 348, 349, 1000, INT_MIN, INT_MAX};
constexpr int kOutOfRangeButtons[] = {-1, mouse::last + 1, 8, 100, INT_MIN, INT_MAX};

TEST_F(Glfw2InputTest, OutOfRangeKeyCodesChangeNothing) {
  for (int code : kOutOfRangeKeys) {
    SCOPED_TRACE(code);
    injectKey(code, true);
    EXPECT_EQ(glfwGetKey(code), action::release);
    expectNothingPressed();
  }
}

TEST_F(Glfw2InputTest, OutOfRangeMouseButtonsChangeNothing) {
  for (int button : kOutOfRangeButtons) {
    SCOPED_TRACE(button);
    injectMouseButton(button, true);
    EXPECT_EQ(glfwGetMouseButton(button), action::release);
    expectNothingPressed();
  }
}

// The bounds must not cost the edges: the first and last key and button still work.
TEST_F(Glfw2InputTest, KeysAndButtonsAtTheEdgesWork) {
  for (int code : {0, int{'W'}, key::space, key::esc, key::f12, key::last}) {
    injectKey(code, true);
    EXPECT_EQ(glfwGetKey(code), action::press) << "key " << code;
    injectKey(code, false);
    EXPECT_EQ(glfwGetKey(code), action::release) << "key " << code;
  }
  for (int button : {mouse::left, mouse::last}) {
    injectMouseButton(button, true);
    EXPECT_EQ(glfwGetMouseButton(button), action::press) << "mouse button " << button;
    injectMouseButton(button, false);
  }
  expectNothingPressed();
}

// A pad plugged in through the seam is what the layer reads, and it is gone once injection stops: a pad
// left plugged in would drive the next test's scooter.
TEST_F(Glfw2InputTest, AnInjectedGamepadIsReadUntilInjectionStops) {
  GamepadState state;
  state.connected = true;
  state.name = "Seam Pad";
  state.axes[pad::rightTrigger] = 1.0f;
  state.buttons[pad::start] = true;
  injectGamepad(state);
  const GamepadState read = readGamepad();
  EXPECT_TRUE(read.connected);
  EXPECT_EQ(read.name, "Seam Pad");
  EXPECT_EQ(read.axes[pad::rightTrigger], 1.0f);
  EXPECT_TRUE(read.buttons[pad::start]);
  expectNothingPressed();
  stopInjecting();
  injectKey('W', true);
  const GamepadState after = readGamepad();
  EXPECT_FALSE(after.connected);
  EXPECT_FALSE(after.buttons[pad::start]);
  EXPECT_EQ(after.axes[pad::rightTrigger], -1.0f) << "a trigger at rest reads -1";
}

}  // namespace
