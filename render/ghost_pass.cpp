#include "render/ghost_pass.h"

#include <GL/glew.h>

#include <algorithm>

#include "scene/scene.h"
#include "scene/scene_node.h"

namespace {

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

void GhostPass::draw(const Scene& scene, const DrawPlaced& drawPlaced) {
  if (!models || models->empty() || !scene.camera || scene.lights.empty()) return;
  const size_t count = std::min(looks.size(), models->size());
  placed_.clear();
  for (size_t n = 0; n < count; ++n) {
    SceneNode node = *looks[n];
    node.model = (*models)[n];
    node.collisionModel = nullptr;  // a look, not a body
    placed_.push_back(node);
  }
  const SavedState saved = SavedState::current();

  // Depth first, so that only the ghost's nearest surfaces show, each blended over the scene once. The
  // depth may come from a build other than the colour's: the lit program's vertex shader keeps its
  // positions invariant, so both put the nearest surface at the very same depth. (Laid a step behind
  // instead, surfaces just behind it, where the rider's parts meet, were blended twice.)
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  for (const SceneNode& node : placed_) drawPlaced(node, Layer::depth);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

  // A constant opacity whatever the textures' alpha; the target keeps its own alpha.
  glDepthMask(GL_FALSE);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_BLEND);
  glBlendColor(0.0f, 0.0f, 0.0f, opacity);
  glBlendFuncSeparate(GL_CONSTANT_ALPHA, GL_ONE_MINUS_CONSTANT_ALPHA, GL_ZERO, GL_ONE);
  for (const SceneNode& node : placed_) drawPlaced(node, Layer::colour);

  saved.restore();
  ++framesDrawn;
}
