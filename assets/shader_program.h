// A vertex and fragment shader pair read from base + ".vert" and base + ".frag", compiled and linked.
// Problems are printed and never stop the game: a program that failed stays in use.
#pragma once

#include <GL/glew.h>

#include <string>

struct ShaderProgram {
  explicit ShaderProgram(const std::string& basePath);

  // Links the program object again, e.g. after glBindFragDataLocation; never creates a new one.
  void link();

  GLuint program = 0;
  GLuint vertexShader = 0;
  GLuint fragmentShader = 0;
};
