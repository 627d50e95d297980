// The last step of a frame drawn at a scaled size: the finished picture stretched over the window with
// linear filtering.
#pragma once

#include <GL/glew.h>

struct Upscale {
  // Builds the program; the quad feeds it "in_position" at location 0 and "in_texcoords" at 1.
  void create();

  // Draws `picture` over the whole window with the full-screen quad `quadVao`, filled even in
  // wireframe mode: the stretch is not one of the scene's polygons.
  void draw(GLuint picture, GLuint quadVao, int windowWidth, int windowHeight);

  long framesDrawn = 0;  // frames stretched since start-up

 private:
  GLuint program_ = 0;
  GLint pictureLocation_ = -1;
};
