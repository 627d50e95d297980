// Once the explosion has grown it covers most of the screen, and where its texels are solid the course
// behind it would be lit only to be painted over. So before the scene pass draws its nodes, every
// see-through node (its colour texture not wholly opaque) lays down the depth of its solid texels, with a
// build of the lit-scene program that keeps only those; what lies behind them then fails the depth test
// before it is lit. Blending a solid texel keeps only its own colour: the picture stays the same.
#pragma once

#include <functional>
#include <vector>

#include "render/shader_variant.h"

struct SceneNode;
struct ShaderProgram;
struct TextureFacts;

struct SolidTexelDepth {
  // Draws a node with the given build, as the scene pass draws it.
  using DrawWith = std::function<void(ShaderVariant& build, const SceneNode& node)>;

  // Lays down the depth of the solid texels of the see-through nodes among `nodes`, each drawn with
  // `draw`. Nothing is laid in wireframe mode, where lines hide next to nothing, nor when `phong` has no
  // such build.
  void lay(const std::vector<SceneNode*>& nodes, TextureFacts& textures, const ShaderProgram& phong,
           int lightCount, const DrawWith& draw);

  ShaderVariant build{"SOLID_TEXELS_ONLY"};
};
