// A second build of the lit-scene program with one macro defined in its fragment shader: it shares the
// vertex shader, the attribute locations and the output location, so the same vertex arrays feed it.
// The software rasteriser runs both sides of a branch, so a build that leaves out work the full program
// would skip anyway (lighting for self-lit nodes, bump mapping under a plain white bump image) draws the
// same picture for less.
#pragma once

#include <GL/glew.h>

#include <string>

#include "render/phong_locations.h"

struct ShaderProgram;

// The variant's program name, or 0 when it does not compile or link. Nothing is printed: the program it
// derives from has already said what was wrong with its files.
GLuint buildShaderVariant(GLuint baseProgram, GLuint vertexShader, GLuint fragmentShader,
                          const std::string& macro);

struct ShaderVariant {
  explicit ShaderVariant(const char* macro) : macro_(macro) {}

  // The variant of `phong`, built on first use and again when `phong` changes; `phong` itself when the
  // variant cannot be built. Counts the nodes handed the variant.
  GLuint programFor(const ShaderProgram& phong);

  bool built() const { return program_ != 0; }

  PhongLocations locations;  // of the variant
  long nodesDrawn = 0;       // nodes handed the variant since start-up

 private:
  const char* macro_ = "";
  GLuint program_ = 0;  // 0 when the build failed
  GLuint base_ = 0;     // the lit-scene program it was built from
};
