#include "render/solid_texel_depth.h"

#include <GL/glew.h>

#include <algorithm>

#include "platform/config.h"
#include "render/texture_facts.h"
#include "scene/scene_node.h"

void SolidTexelDepth::lay(const std::vector<SceneNode*>& nodes, TextureFacts& textures,
                          const ShaderProgram& phong, int lightCount, const DrawWith& draw) {
  if (config().wireframe) return;
  const auto seeThrough = [&textures](const SceneNode* node) { return !textures.opaque(node->colorTexture); };
  if (std::none_of(nodes.begin(), nodes.end(), seeThrough)) return;
  if (!build.buildsFor(phong, lightCount)) return;
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  // A step behind the node's own depth: the node still draws there under the usual test, and so does a
  // surface at the very same depth drawn before it, which wins such a tie.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.0f, 1.0f);
  for (const SceneNode* node : nodes)
    if (seeThrough(node)) draw(build, *node);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}
