#include "platform/glfw2/glfw2.h"
#include "render/renderer.h"

void Renderer::renderFrame() {
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glfw2::glfwSwapBuffers();
}
