// Self-lit nodes (no diffuse and no specular light: the sky, the glowing signs) are drawn with the
// lit-scene program built without its lighting. The software rasteriser runs both sides of a branch,
// so without this the sky would pay for every light; the picture is the same.
#pragma once

#include <GL/glew.h>

#include "render/phong_locations.h"

struct SceneNode;
struct ShaderProgram;

struct SelfLitVariant {
  // The program to draw `node` with: the self-lit build for exactly the nodes that the lit-scene
  // program's own shortcut draws with the ambient term alone, else `phong` itself.
  GLuint programFor(const SceneNode& node, const ShaderProgram& phong);

  bool built() const { return program_ != 0; }

  PhongLocations locations;  // of the self-lit build
  long nodesDrawn = 0;       // nodes handed the self-lit build since start-up

 private:
  void rebuildFrom(const ShaderProgram& phong);

  GLuint program_ = 0;  // 0 when the build failed: the nodes then take the full program
  GLuint base_ = 0;     // the lit-scene program it was built from
};
