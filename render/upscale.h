// The last step of a frame drawn at a scaled size: the finished picture stretched over the window with
// linear filtering.
#pragma once

#include <GL/glew.h>

struct Upscale {
  // Copies the colour of `pictureFbo`, `pictureWidth` x `pictureHeight`, over the whole window with
  // linear filtering. A framebuffer blit, not a textured quad: no program, no vertices, and the polygon
  // mode of wireframe drawing does not apply to it.
  void draw(GLuint pictureFbo, int pictureWidth, int pictureHeight, int windowWidth, int windowHeight);

  long framesDrawn = 0;  // frames stretched since start-up
};
