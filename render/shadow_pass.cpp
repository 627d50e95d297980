#include "render/shadow_pass.h"

#include <glm/gtc/type_ptr.hpp>

#include "assets/program_cache.h"
#include "assets/shader_program.h"
#include "render/view_culling.h"
#include "scene/camera.h"
#include "scene/scene.h"
#include "scene/scene_node.h"

namespace {

// Places a point exactly as the lit-scene program does, so that the depth it writes is the same.
const char* const kDepthVertexSource = R"(#version 150 core
in vec4 in_position;
uniform mat4 transform_matrix;
uniform mat4 view_matrix;
uniform mat4 projection_matrix;
void main() { gl_Position = projection_matrix * ((transform_matrix * in_position) * view_matrix); }
)";

const char* const kDepthFragmentSource = R"(#version 150 core
void main() {}
)";

void setMatrix(GLint location, const glm::mat4& m) {
  glUniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(m));
}

}  // namespace

void ShadowPass::create(GLint positionLocation) {
  program_ = createCachedProgram();
  const GLuint shaders[] = {uncompiledShader(GL_VERTEX_SHADER, kDepthVertexSource),
                            uncompiledShader(GL_FRAGMENT_SHADER, kDepthFragmentSource)};
  for (GLuint shader : shaders) glAttachShader(program_, shader);
  if (positionLocation >= 0)
    glBindAttribLocation(program_, static_cast<GLuint>(positionLocation), "in_position");
  linkThroughCache(program_, kDepthVertexSource, kDepthFragmentSource, [&] {
    for (GLuint shader : shaders) glCompileShader(shader);
  });
  for (GLuint shader : shaders) glDeleteShader(shader);  // freed with the program
  transform_ = glGetUniformLocation(program_, "transform_matrix");
  view_ = glGetUniformLocation(program_, "view_matrix");
  projection_ = glGetUniformLocation(program_, "projection_matrix");
}

void ShadowPass::draw(const Scene* scene, const Camera& lightCamera, GLuint shadowFbo, GLuint shadowDepthTex,
                      ViewCulling& culling) const {
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, shadowFbo);  // depth only: it draws into no colour buffer
  glClear(GL_DEPTH_BUFFER_BIT);
  glDisable(GL_BLEND);
  // The last scene pass left the shadow map bound on its own unit; it is being written now.
  glActiveTexture(GL_TEXTURE0 + shadowDepthTex);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  if (!scene) return;

  glUseProgram(program_);
  setMatrix(view_, glm::inverse(*lightCamera.matrix));
  setMatrix(projection_, *lightCamera.projection);
  const glm::mat4 clipFromWorld = ViewCulling::clipFromWorldOf(lightCamera);
  for (const SceneNode* node : scene->nodes) {
    glBindVertexArray(node->vao);
    setMatrix(transform_, node->model);
    culling.drawTriangles(*node, clipFromWorld);
  }
  glBindVertexArray(0);
  glUseProgram(0);
}
