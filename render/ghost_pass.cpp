#include "render/ghost_pass.h"

#include <algorithm>
#include <glm/gtc/type_ptr.hpp>

#include "assets/mesh.h"
#include "scene/camera.h"
#include "scene/light.h"
#include "scene/scene.h"
#include "scene/scene_node.h"

namespace {

void setMatrix(GLint location, const Matrix4& m) {
  glUniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(m));
}

// As in the scene pass: a texture lives on the unit numbered like its name, and its sampler gets that number.
void bindTexture(GLint sampler, GLuint texture) {
  glActiveTexture(GL_TEXTURE0 + texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glUniform1i(sampler, static_cast<GLint>(texture));
  glActiveTexture(GL_TEXTURE0);
}

// The blend and depth state the pass changes, to put back afterwards.
struct SavedState {
  GLboolean blend = GL_FALSE;
  GLint sourceColor = GL_ONE, destinationColor = GL_ZERO, sourceAlpha = GL_ONE, destinationAlpha = GL_ZERO;
  GLfloat blendColor[4] = {0, 0, 0, 0};
  GLboolean depthWrites = GL_TRUE;
  GLint depthFunction = GL_LESS;

  static SavedState current() {
    SavedState s;
    s.blend = glIsEnabled(GL_BLEND);
    glGetIntegerv(GL_BLEND_SRC_RGB, &s.sourceColor);
    glGetIntegerv(GL_BLEND_DST_RGB, &s.destinationColor);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &s.sourceAlpha);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &s.destinationAlpha);
    glGetFloatv(GL_BLEND_COLOR, s.blendColor);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &s.depthWrites);
    glGetIntegerv(GL_DEPTH_FUNC, &s.depthFunction);
    return s;
  }
  void restore() const {
    glBlendFuncSeparate(static_cast<GLenum>(sourceColor), static_cast<GLenum>(destinationColor),
                        static_cast<GLenum>(sourceAlpha), static_cast<GLenum>(destinationAlpha));
    glBlendColor(blendColor[0], blendColor[1], blendColor[2], blendColor[3]);
    if (blend)
      glEnable(GL_BLEND);
    else
      glDisable(GL_BLEND);
    glDepthMask(depthWrites);
    glDepthFunc(static_cast<GLenum>(depthFunction));
  }
};

}  // namespace

void GhostPass::draw(const Scene& scene, GLuint program) {
  if (!models || models->empty() || !scene.camera || scene.lights.empty()) return;
  const size_t count = std::min(looks.size(), models->size());
  const SavedState saved = SavedState::current();
  locations_.find(program, scene.lights.size());
  glUseProgram(program);
  setFrameUniforms(scene);

  // Depth first, so that only the ghost's nearest surfaces show, each blended over the scene once.
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  for (size_t n = 0; n < count; ++n) drawNode(*looks[n], (*models)[n]);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

  // A constant opacity whatever the textures' alpha; the target keeps its own alpha.
  glDepthMask(GL_FALSE);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_BLEND);
  glBlendColor(0.0f, 0.0f, 0.0f, opacity);
  glBlendFuncSeparate(GL_CONSTANT_ALPHA, GL_ONE_MINUS_CONSTANT_ALPHA, GL_ZERO, GL_ONE);
  for (size_t n = 0; n < count; ++n) drawNode(*looks[n], (*models)[n]);

  saved.restore();
  glBindVertexArray(0);
  glUseProgram(0);
  ++framesDrawn;
}

void GhostPass::setFrameUniforms(const Scene& scene) const {
  const PhongLocations& at = locations_;
  const Camera& viewer = *scene.camera;
  setMatrix(at.view, glm::inverse(*viewer.matrix));
  setMatrix(at.projection, *viewer.projection);
  setMatrix(at.inverseView, *viewer.matrix);
  const std::vector<Light*>& lights = scene.lights;
  glUniform1f(at.lightCount, static_cast<float>(lights.size()));
  for (size_t i = 0; i < lights.size(); ++i) {
    glUniform3fv(at.lights[i].position, 1, glm::value_ptr(*lights[i]->position));
    glUniform1f(at.lights[i].intensity, lights[i]->intensity);
  }
  glUniform1f(at.lightIntensity, lights[0]->intensity);
  // No shadow: the shadow sampler reads unit 0, where no texture is bound.
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glUniform1i(at.shadowMap, 0);
}

void GhostPass::drawNode(const SceneNode& look, const Matrix4& model) const {
  const PhongLocations& at = locations_;
  glBindVertexArray(look.vao);
  setMatrix(at.transform, model);
  setMatrix(at.transposedInverseTransform, glm::transpose(glm::inverse(model)));
  glUniform1f(at.ambient, look.ambient);
  glUniform1f(at.diffuse, look.diffuse);
  glUniform1f(at.specular, look.specular);
  glUniform1f(at.shininess, look.shininess);
  bindTexture(at.colorTexture, look.colorTexture);
  bindTexture(at.bumpTexture, look.bumpTexture);
  glDrawElements(GL_TRIANGLES, look.mesh->vertexCount, GL_UNSIGNED_INT, nullptr);
}
