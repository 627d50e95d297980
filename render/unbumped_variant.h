// Lit nodes whose bump texture is plain white (the scooter, the signs, the number wheels) are drawn with
// the lit-scene program built without its bump mapping. The program's own test for a white bump texel
// would skip the bump there too, but a software rasteriser still pays for the bump read and the tangent
// frame on every pixel; the picture is the same.
#pragma once

#include <GL/glew.h>

#include <unordered_map>

#include "render/phong_locations.h"

struct SceneNode;
struct ShaderProgram;

struct UnbumpedVariant {
  // The program to draw the lit `node` with: the unbumped build when every texel of its bump texture
  // would read as "no bump map", else `phong` itself.
  GLuint programFor(const SceneNode& node, const ShaderProgram& phong);

  PhongLocations locations;  // of the unbumped build
  long nodesDrawn = 0;       // nodes handed the unbumped build since start-up

 private:
  bool plainWhite(GLuint texture);
  void rebuildFrom(const ShaderProgram& phong);

  std::unordered_map<GLuint, bool> plainWhite_;  // by texture name; the game never changes a texture's image
  GLuint program_ = 0;  // 0 when the build failed: the nodes then take the full program
  GLuint base_ = 0;     // the lit-scene program it was built from
};
