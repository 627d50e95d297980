// One frame: the shadow pass, the scene pass, the post chain and, for a scaled picture, the stretch over
// the window.
#include <algorithm>
#include <glm/gtc/type_ptr.hpp>

#include "assets/mesh.h"
#include "platform/config.h"
#include "platform/glfw2/glfw2.h"
#include "render/node_costs.h"
#include "render/renderer.h"
#include "scene/camera.h"
#include "scene/light.h"
#include "scene/scene.h"
#include "scene/scene_node.h"

namespace {

void setMatrix(GLint location, const Matrix4& m) {
  glUniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(m));
}

// The configured mipmapping, with the texels of a level read as `read` says.
GLint minFilterFor(int mipmapMode, Renderer::TexelRead read) {
  const bool nearest = read == Renderer::TexelRead::nearest;
  switch (mipmapMode) {
    case 1:
      return nearest ? GL_NEAREST_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_LINEAR;
    case 3:
      return nearest ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_NEAREST;
    default:
      return read == Renderer::TexelRead::blended ? GL_LINEAR : GL_NEAREST;
  }
}

// The number of lights the lit-scene program's builds are made for.
int buildLightCount(const Scene& scene) {
  return static_cast<int>(std::min<size_t>(scene.lights.size(), PhongLocations::kMaxLights));
}

}  // namespace

void Renderer::renderFrame() {
  const Config& cfg = config();
  measureFrame();
  fitPicture();
  const bool scaled = pictureWidth_ != width || pictureHeight_ != height;
  glViewport(0, 0, pictureWidth_, pictureHeight_);
  Matrix4 lightProjection, lightMatrix;
  Camera light = lightCamera(lightProjection, lightMatrix, width, height);
  lightClipFromWorld_ = ViewCulling::clipFromWorldOf(light);
  if (scene) scene->between.show(*scene);

  if (cfg.shadowSwitch) {
    if (!shadowPass_.built()) shadowPass_.create(glGetAttribLocation(phongProgram->program, "in_position"));
    const KeptShadowMap::Sight sight{scene, lightClipFromWorld_, pictureWidth_, pictureHeight_,
                                     cfg.wireframe};
    if (!keptShadows_.stillHolds(sight, culling_))
      shadowPass_.draw(scene, light, shadowFbo, shadowDepthTex, culling_);
  }
  scenePass(light, cfg.bloom || scaled ? sceneFbo : 0);
  // The ghost goes over the finished scene, into the target and viewport the scene pass left bound.
  if (scene) drawGhost();
  finishPicture(scaled);
  if (scene) scene->between.hide(*scene);
  glfw2::glfwSwapBuffers();
}

// The post chain and, for a scaled picture, the stretch over the window. The chain stretches the picture
// in its last pass where its shader files allow; otherwise the finished picture waits in copyTexB.
void Renderer::finishPicture(bool scaled) {
  const bool bloom = config().bloom;
  if (bloom && scaled && postChain_.finishesOverWindow(speed)) {
    postChain_.drawOverWindow(sceneColorTex, speed, width, height);
    return;
  }
  if (bloom && scaled) sizeCopyTarget(pictureWidth_, pictureHeight_);
  if (bloom) postChain_.draw(sceneColorTex, speed, scaled ? finishedFbo_ : 0);
  if (scaled) upscale_.draw(bloom ? finishedFbo_ : sceneFbo, pictureWidth_, pictureHeight_, width, height);
}

void Renderer::scenePass(const Camera& lightCamera, GLuint target) {
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, target);
  if (config().transparency) glEnable(GL_BLEND);
  glDrawBuffer(target ? GL_COLOR_ATTACHMENT0_EXT : GL_BACK);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!scene || scene->lights.empty()) return;  // nothing to light: a cleared frame
  const FaceCulling::Eye eye = FaceCulling::eyeOf(*scene->camera);
  frameUniforms_.start(*scene->camera, lightCamera, scene->lights);
  solidTexels_.lay(scene->nodes, textures_, *phongProgram, buildLightCount(*scene),
                   [&](ShaderVariant& build, const SceneNode& node) { drawNodeWith(build, node, eye); });
  for (const SceneNode* node : backdropLast_.order(scene->nodes, textures_)) drawNode(*node, eye);
  FaceCulling::stop();
}

void Renderer::drawNode(const SceneNode& node, const FaceCulling::Eye& eye) {
  blendIfSeeThrough(node);
  // Self-lit nodes need no lighting at all, lit ones without a bump map no bump mapping.
  if (node.selfLit()) {
    drawNodeWith(selfLit_, node, eye);
    return;
  }
  const bool bumped = !textures_.plainWhite(node.bumpTexture);
  ShaderVariant& shadowed = bumped ? lit_ : unbumped_;
  ShaderVariant& unshadowed = bumped ? litUnshadowed_ : unbumpedUnshadowed_;
  if (!unshadowed.buildsFor(*phongProgram, buildLightCount(*scene))) {
    drawNodeWith(shadowed, node, eye);
    return;
  }
  // The light camera sees a small part of the course: the runs it cannot see need no shadow read. They
  // stay in mesh order, and the node is set up again only where the build changes.
  const std::vector<LitRange> lit =
      culling_.rangesByLight(node, eye.clipFromWorld, lightClipFromWorld_, config().shadowSwitch);
  std::vector<VertexRange> alike;
  for (size_t i = 0; i < lit.size(); ++i) {
    alike.push_back(lit[i].range);
    if (i + 1 < lit.size() && lit[i + 1].beyondLight == lit[i].beyondLight) continue;
    drawNodeWith(lit[i].beyondLight ? unshadowed : shadowed, node, eye, &alike);
    alike.clear();
  }
}

// Blending reads the target at every pixel a node covers. A node whose colour image is opaque throughout
// hides what lies behind it whatever the blend, so it is drawn without: the same picture for less.
void Renderer::blendIfSeeThrough(const SceneNode& node) {
  if (!config().transparency) return;
  if (textures_.opaque(node.colorTexture))
    glDisable(GL_BLEND);
  else
    glEnable(GL_BLEND);
}

// The ghost stands in no shadow: the builds without the shadow read draw it, as they draw its looks
// beyond the light camera's view, and like every node it is drawn without the backs and the runs that
// cannot show.
void Renderer::drawGhost() {
  if (!scene->camera) return;
  const FaceCulling::Eye eye = FaceCulling::eyeOf(*scene->camera);
  const bool depthBuild = depthOnly_.buildsFor(*phongProgram, buildLightCount(*scene));
  ghostPass.draw(*scene, [&](const SceneNode& placed, GhostPass::Layer layer) {
    if (layer == GhostPass::Layer::depth && depthBuild) {
      drawNodeWith(depthOnly_, placed, eye);
      return;
    }
    const bool bumped = !textures_.plainWhite(placed.bumpTexture);
    drawNodeWith(bumped ? litUnshadowed_ : unbumpedUnshadowed_, placed, eye);
  });
  FaceCulling::stop();
}

void Renderer::drawNodeWith(ShaderVariant& variant, const SceneNode& node, const FaceCulling::Eye& eye) {
  drawNodeWith(variant, node, eye, nullptr);
}

void Renderer::drawNodeWith(ShaderVariant& variant, const SceneNode& node, const FaceCulling::Eye& eye,
                            const std::vector<VertexRange>* ranges) {
  const std::vector<Light*>& lights = scene->lights;
  const GLuint program = variant.programFor(*phongProgram, buildLightCount(*scene));
  PhongLocations& at = program == phongProgram->program ? phong_ : variant.locations;
  at.find(program, lights.size());
  glUseProgram(program);
  glBindVertexArray(node.vao);

  frameUniforms_.applyTo(at);
  setMatrix(at.transform, node.model);
  setMatrix(at.transposedInverseTransform, glm::transpose(glm::inverse(node.model)));
  glUniform1f(at.ambient, node.ambient);
  glUniform1f(at.diffuse, node.diffuse);
  glUniform1f(at.specular, node.specular);
  glUniform1f(at.shininess, node.shininess);

  // Bump maps are read texel by texel. Their relief is smooth at the scale of a texel, so the picture stays
  // within a step or two of the blended read, and a software rasteriser spends a tenth of a frame on the
  // deck's four-texel bump reads. The colour texture comes second: one image bound as both is read as
  // colour.
  //
  // Without mipmaps, a lit surface drawn smaller than its image takes the nearest texel: each pixel
  // already skips texels there, and blending four neighbours changes a pixel by a step or two while
  // costing four reads instead of one, over most of the course. Where the image is drawn larger than
  // itself (the near deck, the scooter), the magnification filter keeps it blended. The sky's stars are
  // single bright texels, which the nearest read would make twinkle as the view turns: self-lit nodes
  // stay blended.
  bindSceneTexture(node.bumpTexture, at.bumpTexture, TexelRead::nearest);
  bindSceneTexture(node.colorTexture, at.colorTexture,
                   node.selfLit() ? TexelRead::blended : TexelRead::nearestWhenShrunk);
  // A build without the shadow read that falls back on the full program must not shade either.
  const GLuint shadowMap = config().shadowSwitch && !variant.leavesShadowsOut() ? shadowDepthTex : 0;
  glActiveTexture(GL_TEXTURE0 + shadowMap);
  glBindTexture(GL_TEXTURE_2D, shadowMap);
  glUniform1i(at.shadowMap, static_cast<GLint>(shadowMap));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, 0);

  faceCulling_.applyTo(node, eye, culling_.chunksOf(*node.mesh), textures_.opaque(node.colorTexture));
  if (nodeCosts) nodeCosts->begin();
  if (ranges)
    for (const VertexRange& range : *ranges) ViewCulling::drawRange(range);
  else
    culling_.drawTriangles(node, eye.clipFromWorld);
  if (nodeCosts) nodeCosts->end(node);
  glBindVertexArray(0);
  glUseProgram(0);
}

// Every texture lives on the unit numbered like its own name, and its sampler gets that number.
void Renderer::bindSceneTexture(GLuint texture, GLint location, TexelRead read) const {
  const Config& cfg = config();
  glActiveTexture(GL_TEXTURE0 + texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilterFor(cfg.mipmapMode, read));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                  read == TexelRead::nearest || cfg.magFilterSwitch ? GL_NEAREST : GL_LINEAR);
  glUniform1i(location, static_cast<GLint>(texture));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, 0);
}
