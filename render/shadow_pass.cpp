// The shadow pass: the scene's depth as the light camera sees it, into shadowDepthTex. Nothing reads the
// colour a lit shadow pass would write, so only depth is drawn, with a program that computes nothing else.
// The light camera never moves, so the depth of nodes that never moved (the course, the obstacles, the
// gate) is kept in a cache and copied in; only what moves is drawn again. With the depth test keeping the
// nearest depth, the order of drawing does not change the result.
#include <glm/gtc/type_ptr.hpp>

#include "assets/mesh.h"
#include "render/compiled_shader.h"
#include "render/renderer.h"
#include "scene/camera.h"
#include "scene/scene.h"
#include "scene/scene_node.h"

namespace {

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

void setMatrix(GLint location, const Matrix4& m) {
  glUniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(m));
}

}  // namespace

// The node's vertex arrays feed "in_position" at the location the lit-scene program gave it, so the depth
// program takes the same one. Built once the lit-scene program exists.
void Renderer::createShadowDepthProgram() {
  shadowDepthProgram_ = glCreateProgram();
  glAttachShader(shadowDepthProgram_, compiledShader(GL_VERTEX_SHADER, kDepthVertexSource));
  glAttachShader(shadowDepthProgram_, compiledShader(GL_FRAGMENT_SHADER, kDepthFragmentSource));
  GLint position = glGetAttribLocation(phongProgram->program, "in_position");
  if (position >= 0) glBindAttribLocation(shadowDepthProgram_, static_cast<GLuint>(position), "in_position");
  glLinkProgram(shadowDepthProgram_);
  shadowDepthTransform_ = glGetUniformLocation(shadowDepthProgram_, "transform_matrix");
  shadowDepthView_ = glGetUniformLocation(shadowDepthProgram_, "view_matrix");
  shadowDepthProjection_ = glGetUniformLocation(shadowDepthProgram_, "projection_matrix");
}

void Renderer::createShadowCache() {
  // Allocated exactly like the shadow map, so that the driver picks the same depth format: copying depth
  // between framebuffers needs matching formats.
  glGenTextures(1, &shadowCacheTex_);
  glBindTexture(GL_TEXTURE_2D, shadowCacheTex_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, width, height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE,
               nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenFramebuffersEXT(1, &shadowCacheFbo_);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, shadowCacheFbo_);
  glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D, shadowCacheTex_, 0);
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  glClear(GL_DEPTH_BUFFER_BIT);  // an empty cache holds the far plane
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
}

void Renderer::drawDepth(const SceneNode& node, const glm::mat4& clipFromWorld) {
  glBindVertexArray(node.vao);
  setMatrix(shadowDepthTransform_, node.model);
  drawTriangles(node, clipFromWorld);
}

bool Renderer::shadowCacheHolds(const std::vector<SceneNode*>& nodes) const {
  for (size_t i = 0; i < cachedNodes_.size(); ++i) {
    bool found = false;
    for (const SceneNode* node : nodes)
      if (node == cachedNodes_[i]) found = node->model == cachedModels_[i];
    if (!found) return false;
  }
  return true;
}

// Nodes seen moving once (the scooter, the number wheels, the sky box, the explosion) are taken for
// moving ones from then on: a wheel that turns once a second would otherwise empty the cache every time.
void Renderer::noteMovingNodes(const std::vector<SceneNode*>& nodes) {
  if (lastNodes_.size() != nodes.size()) return;
  for (size_t i = 0; i < nodes.size(); ++i)
    if (lastNodes_[i] == nodes[i] && lastModels_[i] != nodes[i]->model) movingNodes_.insert(nodes[i]);
}

// The cache gets every node that never moved and has the same matrix as in the previous frame.
void Renderer::rebuildShadowCache(const std::vector<SceneNode*>& nodes, const glm::mat4& clipFromWorld) {
  cachedNodes_.clear();
  cachedModels_.clear();
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, shadowCacheFbo_);
  glClear(GL_DEPTH_BUFFER_BIT);
  bool sameNodes = lastNodes_.size() == nodes.size();
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (!sameNodes || lastNodes_[i] != nodes[i] || lastModels_[i] != nodes[i]->model) continue;
    if (movingNodes_.count(nodes[i])) continue;
    drawDepth(*nodes[i], clipFromWorld);
    cachedNodes_.push_back(nodes[i]);
    cachedModels_.push_back(nodes[i]->model);
  }
}

void Renderer::shadowPass(const Camera& lightCamera) {
  glDisable(GL_BLEND);
  // The last scene pass left the shadow map bound on its own unit; it is being written now.
  glActiveTexture(GL_TEXTURE0 + shadowDepthTex);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  const std::vector<SceneNode*> none;
  const std::vector<SceneNode*>& nodes = scene ? scene->nodes : none;

  if (!shadowDepthProgram_) createShadowDepthProgram();
  glUseProgram(shadowDepthProgram_);
  setMatrix(shadowDepthView_, glm::inverse(*lightCamera.matrix));
  setMatrix(shadowDepthProjection_, *lightCamera.projection);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  noteMovingNodes(nodes);
  const glm::mat4 clipFromWorld = clipFromWorldOf(lightCamera);
  if (!shadowCacheHolds(nodes)) rebuildShadowCache(nodes, clipFromWorld);

  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, shadowCacheFbo_);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, shadowCacheFbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadowFbo);
  glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, shadowFbo);
  for (const SceneNode* node : nodes) {
    bool cached = false;
    for (const SceneNode* c : cachedNodes_) cached = cached || c == node;
    if (!cached) drawDepth(*node, clipFromWorld);
  }
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glBindVertexArray(0);
  glUseProgram(0);

  lastNodes_.assign(nodes.begin(), nodes.end());
  lastModels_.clear();
  for (const SceneNode* node : nodes) lastModels_.push_back(node->model);
}
