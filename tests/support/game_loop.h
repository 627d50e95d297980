// For tests that run the game's own loop a frame at a time on the injected clock, as app/main.cpp runs
// it: the scooter, one update, and the window's picture read back.
#pragma once

#include <GL/glew.h>

#include <vector>

#include "app/startup.h"
#include "game/frame_clock.h"
#include "game/player_vehicle.h"
#include "platform/glfw2/glfw2.h"
#include "render/renderer.h"
#include "scene/scene.h"
#include "support/bot_keys.h"

namespace game_loop {

constexpr double kFrame = 1.0 / 60.0;

// Puts the game started by startUp() on the injected clock, with `beforeSwap` called before every swap,
// and starts its first race.
inline void startFirstRace(Renderer& renderer, void (*beforeSwap)()) {
  glfw2::setBeforeSwap(beforeSwap);
  glfw2::injectTime(0);
  glfw2::injectedInput().active = true;
  ::startFirstRace(renderer);
}

inline PlayerVehicle& vehicle(Renderer& renderer) {
  return *static_cast<PlayerVehicle*>(renderer.scene->group("rollerman"));
}

// What the driving bot sees before the next update.
inline driving_bot::View botView(Renderer& renderer) {
  return driving_bot::viewBefore(vehicle(renderer), *renderer.frameClock,
                                 glfw2::injectedInput().time + kFrame);
}

// One pass of the main loop's update at the next clock tick.
inline void update(Renderer& renderer) {
  glfw2::injectTime(glfw2::injectedInput().time + kFrame);
  renderer.scene->update(*renderer.frameClock, renderer.width, renderer.height);
  renderer.speed = vehicle(renderer).speed;
}

// The window's back buffer as it stands, RGB, bottom row first.
inline std::vector<unsigned char> backBuffer(const Renderer& renderer) {
  std::vector<unsigned char> pixels(static_cast<size_t>(3 * renderer.width * renderer.height));
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, renderer.width, renderer.height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

}  // namespace game_loop
