// A shader compiled from source text the program carries itself. Nothing is printed: these sources are
// built in, or derived from files whose own compile has already said what was wrong with them.
#pragma once

#include <GL/glew.h>

#include <string>

// The shader object's name, or 0 when it did not compile.
GLuint compiledShader(GLenum type, const std::string& source);

// Compiles the shader unless it has compiled already.
void compileUnlessCompiled(GLuint shader);
