// A second build of a linked program with one macro defined in its fragment shader: it shares the
// vertex shader, the attribute locations and the output location, so the same vertex arrays feed it.
#pragma once

#include <GL/glew.h>

#include <string>

// The variant's program name, or 0 when it does not compile or link. Nothing is printed: the program it
// derives from has already said what was wrong with its files.
GLuint buildShaderVariant(GLuint baseProgram, GLuint vertexShader, GLuint fragmentShader,
                          const std::string& macro);
