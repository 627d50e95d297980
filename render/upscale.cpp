/*
 * Blits the picture's first colour attachment into the window's back buffer, whatever the two
 * sizes.
 */
#include "render/upscale.h"

void Upscale::draw(GLuint pictureFbo, int pictureWidth, int pictureHeight, int windowWidth,
                   int windowHeight) {
  ++framesDrawn;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, pictureFbo);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glDrawBuffer(GL_BACK);
  glBlitFramebuffer(0, 0, pictureWidth, pictureHeight, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT,
                    GL_LINEAR);
  // Reading and drawing both return to the window, so later passes start from there.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, windowWidth, windowHeight);
}
