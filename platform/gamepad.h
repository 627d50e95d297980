// A gamepad as a second pair of hands on the keyboard: the first pad GLFW knows, read once a frame, holds
// the keys whose commands its sticks, triggers and buttons give. Keys and pad work together: the frame
// update takes a key as held while either holds it.
#pragma once

#include <string>

#include "platform/glfw2/glfw2.h"

struct Gamepad {
  // The keys (2.7 key codes) a pad state holds.
  struct Held {
    bool left = false;     // A: the left stick beyond its dead zone, or the d-pad
    bool right = false;    // D
    bool forward = false;  // W: the right trigger or button A
    bool brake = false;    // S: the left trigger or button B
    bool flip = false;     // space: button X or either shoulder button
    bool newRace = false;  // R: Start, which acts on release as R does
  };

  bool connected = false;
  std::string name;  // of the pad last found
  Held held;

  // Reads the pad for this frame. A pad that is gone or cannot be read holds nothing from this frame on.
  // Prints one line when a pad is found and one when it is gone.
  void readFrame();
  // True while the pad holds the key that has this 2.7 key code.
  bool holds(int key) const;

  static Held heldBy(const glfw2::GamepadState& state);
};
