/*
 * Gives nodes without diffuse and specular light a separate build of the lit-scene program, made
 * on first need and again when that program changes. A failed build is remembered, not retried
 * each node.
 */
#include "render/self_lit_variant.h"

#include "assets/shader_program.h"
#include "render/shader_variant.h"
#include "scene/scene_node.h"

GLuint SelfLitVariant::programFor(const SceneNode& node, const ShaderProgram& phong) {
  if (node.diffuse != 0.0f || node.specular != 0.0f) return phong.program;
  if (base_ != phong.program) rebuildFrom(phong);
  if (!program_) return phong.program;
  ++nodesDrawn;
  return program_;
}

void SelfLitVariant::rebuildFrom(const ShaderProgram& phong) {
  if (program_) glDeleteProgram(program_);
  program_ = buildShaderVariant(phong.program, phong.vertexShader, phong.fragmentShader, "SELF_LIT");
  base_ = phong.program;
}
