// A vertex and fragment shader pair read from base + ".vert" and base + ".frag", compiled and linked.
// Problems are printed and never stop the game: a program that failed stays in use. A program that an
// earlier start linked alike comes from the program cache, and its shaders are then never compiled.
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

 private:
  // Compiles both shaders the first time a link needs them, printing what the compiler says.
  void compileOnce();

  bool compiled_ = false;
};

// The source text a shader object was given; empty for none.
std::string sourceOf(GLuint shader);

// A shader object given the source but not compiled, or 0 when the GL makes none: a link that the program
// cache answers needs no compile.
GLuint uncompiledShader(GLenum type, const std::string& source);
