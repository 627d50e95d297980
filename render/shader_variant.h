// A second build of the lit-scene program with macros defined in its fragment shader: it shares the
// vertex shader, the attribute locations and the output location, so the same vertex arrays feed it.
// The software rasteriser runs both sides of a branch, so a build that leaves out work the full program
// would skip anyway (lighting for self-lit nodes, bump mapping under a plain white bump image) draws the
// same picture for less. Every build also knows the scene's number of lights (LIGHT_COUNT), so that its
// light loop has a known length, which the compiler unrolls, instead of one read from a uniform. A
// fragment shader that never mentions a build's macro has no such build: it would only be the full
// program again, which is no stand-in for a build that draws something else (depth of solid texels).
#pragma once

#include <GL/glew.h>

#include <algorithm>
#include <string>
#include <vector>

#include "render/phong_locations.h"

struct ShaderProgram;

// The variant's program name, or 0 when it does not compile or link: `fragmentSource` (the base program's
// fragment shader) with `macros` defined, and the base program's vertex shader. Nothing is printed: the
// program it derives from has already said what was wrong with its files.
GLuint buildShaderVariant(GLuint baseProgram, GLuint vertexShader, const std::string& fragmentSource,
                          const std::vector<std::string>& macros);

struct ShaderVariant {
  // `macro` (and `alsoMacro`): what this build leaves out, or "" for the full lighting.
  explicit ShaderVariant(const char* macro, const char* alsoMacro = "") {
    for (const char* m : {macro, alsoMacro})
      if (*m) macros_.emplace_back(m);
    leavesShadowsOut_ = std::find(macros_.begin(), macros_.end(), "UNSHADOWED") != macros_.end();
  }

  // The variant of `phong` for `lightCount` lights (0 to 8), built on first use and again when `phong` or
  // the count changes; `phong` itself when the variant cannot be built. Counts the nodes handed the variant.
  GLuint programFor(const ShaderProgram& phong, int lightCount);

  // Whether the variant of `phong` for `lightCount` lights can be built; builds it if need be.
  bool buildsFor(const ShaderProgram& phong, int lightCount);

  // Whether the build leaves the shadow read out; its stand-in, the full program, must then be handed
  // no shadow map.
  bool leavesShadowsOut() const { return leavesShadowsOut_; }
  bool built() const { return program_ != 0; }
  GLuint program() const { return program_; }
  int lightCount() const { return lightCount_; }  // -1 before the first build

  PhongLocations locations;  // of the variant
  long nodesDrawn = 0;       // node draws handed the variant since start-up (a node in parts: one each)

 private:
  std::vector<std::string> macros_;
  bool leavesShadowsOut_ = false;
  GLuint program_ = 0;   // 0 when the build failed
  GLuint base_ = 0;      // the lit-scene program it was built from
  int lightCount_ = -1;  // the number of lights it was built for
};
