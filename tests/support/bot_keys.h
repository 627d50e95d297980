// The driving bot's keys held the way a player holds them: as injected GLFW key states for the next frame.
#pragma once

#include "platform/glfw2/glfw2.h"
#include "support/driving_bot.h"

namespace driving_bot {

inline void holdKeys(const Keys& keys) {
  glfw2::injectKey('A', keys.left);
  glfw2::injectKey('D', keys.right);
  glfw2::injectKey('W', keys.forward);
  glfw2::injectKey('S', keys.brake);
  glfw2::injectKey(glfw2::key::space, keys.flip);
}

}  // namespace driving_bot
