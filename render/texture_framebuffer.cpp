/*
 * Wraps level 0 of a texture in a new framebuffer that the caller owns, leaving framebuffer 0
 * bound.
 */
#include "render/texture_framebuffer.h"

GLuint framebufferFor(GLuint texture) {
  GLuint fbo = 0;
  glGenFramebuffersEXT(1, &fbo);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo);
  glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  return fbo;
}
