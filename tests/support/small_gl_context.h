// One small window with a 3.2 core context, opened the way the game opens its own, for GL tests that
// need a context and not the renderer.
#pragma once

#include <GL/glew.h>
#include <gtest/gtest.h>

#include "platform/glfw2/glfw2.h"

inline void openSmallGlContext() {
  using namespace glfw2;
  ASSERT_TRUE(glfwInit());
  glfwOpenWindowHint(hint::openglVersionMajor, 3);
  glfwOpenWindowHint(hint::openglVersionMinor, 2);
  glfwOpenWindowHint(hint::openglProfile, profile::core);
  glfwOpenWindowHint(hint::openglForwardCompat, 1);
  ASSERT_TRUE(glfwOpenWindow(64, 64, 8, 8, 8, 8, 24, 8, mode::window)) << "needs an X display";
  glewExperimental = GL_TRUE;
  ASSERT_EQ(glewInit(), static_cast<GLenum>(GLEW_OK));
  glGetError();  // GLEW's probing leaves an error behind in core profiles
}
