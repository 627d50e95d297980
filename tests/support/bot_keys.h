// The driving bot's eyes and hands on the game: what it sees of the scooter, and its keys held the way a
// player holds them, as injected GLFW key states or as a gamepad's state for the next frame.
#pragma once

#include "game/frame_clock.h"
#include "game/player_vehicle.h"
#include "platform/glfw2/glfw2.h"
#include "scene/scene_node.h"
#include "support/driving_bot.h"

namespace driving_bot {

// What the driver sees before the next frame, which ends at GLFW time frameEnd.
inline View viewBefore(const PlayerVehicle& vehicle, const FrameClock& clock, double frameEnd) {
  return View{vehicle.nodes[0]->model, vehicle.speed,
              clock.stepsFor(static_cast<float>(frameEnd) - clock.lastTime)};
}

inline void holdKeys(const Keys& keys) {
  glfw2::injectKey('A', keys.left);
  glfw2::injectKey('D', keys.right);
  glfw2::injectKey('W', keys.forward);
  glfw2::injectKey('S', keys.brake);
  glfw2::injectKey(glfw2::key::space, keys.flip);
}

// The same commands on a worn gamepad whose stick and triggers rest a little off their rest positions:
// the triggers accelerate and brake, the stick steers, X flips.
inline void holdPad(const Keys& keys) {
  glfw2::GamepadState pad;
  pad.connected = true;
  pad.name = "Bot Pad";
  constexpr float kWornStick = 0.2f;     // inside the dead zone
  constexpr float kWornTrigger = -0.7f;  // 15 % of the travel in
  pad.axes[glfw2::pad::leftX] = keys.left ? -1.0f : keys.right ? 1.0f : kWornStick;
  pad.axes[glfw2::pad::rightTrigger] = keys.forward ? 1.0f : kWornTrigger;
  pad.axes[glfw2::pad::leftTrigger] = keys.brake ? 1.0f : kWornTrigger;
  pad.buttons[glfw2::pad::x] = keys.flip;
  glfw2::injectGamepad(pad);
}

}  // namespace driving_bot
