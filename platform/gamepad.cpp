#include "platform/gamepad.h"

#include <cstdio>

namespace {

using namespace glfw2;

// A worn stick rests off centre: drift of 0.1 to 0.2 is common on old pads, and XInput's own advice is a
// dead zone of 0.24. Steering is on or off, so a wide dead zone costs nothing: the stick steers only when
// pushed more than 0.3 to a side.
constexpr float kStickDeadZone = 0.3f;
// Triggers rest at -1 and read 1 fully pressed. A worn trigger rests a little way in (some read up to a
// tenth of their travel at rest), and half a press is meant as a press: a trigger holds its command beyond
// 30 % of its travel.
constexpr float kTriggerPressedTravel = 0.3f;
constexpr float kTriggerThreshold = -1.0f + 2.0f * kTriggerPressedTravel;

}  // namespace

Gamepad::Held Gamepad::heldBy(const GamepadState& state) {
  Held held;
  if (!state.connected) return held;
  const bool* button = state.buttons;
  const float* axis = state.axes;
  // Comparisons that a NaN axis fails: a pad that reports nonsense holds nothing by it.
  held.left = axis[pad::leftX] < -kStickDeadZone || button[pad::dpadLeft];
  held.right = axis[pad::leftX] > kStickDeadZone || button[pad::dpadRight];
  held.forward = axis[pad::rightTrigger] > kTriggerThreshold || button[pad::a];
  held.brake = axis[pad::leftTrigger] > kTriggerThreshold || button[pad::b];
  held.flip = button[pad::x] || button[pad::leftBumper] || button[pad::rightBumper];
  held.newRace = button[pad::start];
  return held;
}

void Gamepad::readFrame() {
  const GamepadState state = readGamepad();
  if (connected && (!state.connected || state.name != name)) {
    std::printf("gamepad gone: %s\n", name.c_str());
    connected = false;
  }
  if (state.connected && !connected) {
    std::printf("gamepad found: %s\n", state.name.c_str());
    connected = true;
    name = state.name;
  }
  held = heldBy(state);
}

bool Gamepad::holds(int key) const {
  switch (key) {
    case 'A':
      return held.left;
    case 'D':
      return held.right;
    case 'W':
      return held.forward;
    case 'S':
      return held.brake;
    case key::space:
      return held.flip;
    case 'R':
      return held.newRace;
    default:
      return false;
  }
}
