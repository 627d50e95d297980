/*
 * Draws one frame of the scene directly with OpenGL, node by node, with no sorting or skipping of
 * nodes. The entry function puts the scene in its in-between pose, fills the shadow map from the
 * light's camera if shadows are on, then draws the nodes from the scene's camera and hands the
 * result to the post chain if bloom is on. Both passes share one node-drawing helper, which sets
 * each uniform afresh for every node.
 */
#include "reference/plain_frame.h"

#include <GL/glew.h>

#include <glm/gtc/type_ptr.hpp>
#include <string>

#include "assets/mesh.h"
#include "platform/config.h"
#include "render/face_culling.h"
#include "render/renderer.h"
#include "render/texture_facts.h"
#include "render/view_culling.h"
#include "scene/camera.h"
#include "scene/light.h"
#include "scene/scene.h"
#include "scene/scene_node.h"

namespace {

// The program must already be in use, since glUniform calls act on the current one. GL_FALSE fits
// because glm stores matrices by column, as GL expects.
void setMatrix(GLuint program, const char* name, const Matrix4& m) {
  glUniformMatrix4fv(glGetUniformLocation(program, name), 1, GL_FALSE, glm::value_ptr(m));
}

void setFloat(GLuint program, const std::string& name, float value) {
  glUniform1f(glGetUniformLocation(program, name.c_str()), value);
}

// The texture's name doubles as its unit: texture 5 goes to unit 5 and the sampler is set to 5.
// Unit 0 is left empty, so a sampler given texture 0 finds nothing bound there.
void bindOnOwnUnit(GLuint program, const char* name, GLuint texture) {
  glActiveTexture(GL_TEXTURE0 + texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glUniform1i(glGetUniformLocation(program, name), static_cast<GLint>(texture));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, 0);
}

// Separate from the renderer's own, which counts what it culls for the tests to see.
FaceCulling plainCulling;
TextureFacts plainTextures;
ViewCulling plainRuns;

void drawNode(const Renderer& r, const SceneNode& node, const Camera& viewer, const Camera& light,
              bool scenePass, Backs backs) {
  const GLuint program = r.phongProgram->program;
  glUseProgram(program);
  glBindVertexArray(node.vao);
  setMatrix(program, "transform_matrix", node.model);
  setMatrix(program, "view_matrix", glm::inverse(*viewer.matrix));
  setMatrix(program, "transp_inv_transform_matrix", glm::transpose(glm::inverse(node.model)));
  setMatrix(program, "projection_matrix", *viewer.projection);
  setMatrix(program, "lightmatrix", glm::inverse(*light.matrix));
  setMatrix(program, "lightprojmatrix", *light.projection);
  setMatrix(program, "inverse_view_matrix", *viewer.matrix);
  const std::vector<Light*>& lights = r.scene->lights;
  setFloat(program, "in_lightcount", static_cast<float>(lights.size()));
  for (size_t i = 0; i < lights.size(); ++i) {
    const std::string index = "[" + std::to_string(i) + "]";
    glUniform3fv(glGetUniformLocation(program, ("in_lightpos" + index).c_str()), 1,
                 glm::value_ptr(*lights[i]->position));
    setFloat(program, "in_lightintensity" + index, lights[i]->intensity);
  }
  // Needs at least one light in the scene. If the uniform is an array, the bare name addresses
  // element 0.
  setFloat(program, "in_lightintensity", lights[0]->intensity);
  setFloat(program, "in_ambientcoefficient", node.ambient);
  setFloat(program, "in_diffusecoefficient", node.diffuse);
  setFloat(program, "in_specularcoefficient", node.specular);
  setFloat(program, "in_shininess", node.shininess);
  bindOnOwnUnit(program, "in_tex", node.colorTexture);
  bindOnOwnUnit(program, "in_bump", node.bumpTexture);
  // The shadow pass gets 0 here, so it does not sample the map while that is being drawn.
  const GLuint shadowMap = scenePass && config().shadowSwitch ? r.shadowDepthTex : 0;
  bindOnOwnUnit(program, "in_shadowmap", shadowMap);
  if (backs == Backs::leftOutAsTheRendererDoes)
    plainCulling.applyTo(node, FaceCulling::eyeOf(viewer), plainRuns.chunksOf(*node.mesh),
                         plainTextures.opaque(node.colorTexture));
  glDrawElements(GL_TRIANGLES, node.mesh->vertexCount, GL_UNSIGNED_INT, nullptr);
  FaceCulling::stop();
  glBindVertexArray(0);
  glUseProgram(0);
}

}  // namespace

void drawPlainFrame(Renderer& r, Backs backs) {
  const Config& cfg = config();
  Matrix4 lightProjection, lightMatrix;
  const Camera light = lightCamera(lightProjection, lightMatrix, r.width, r.height);
  // The pose the renderer draws: between the last two steps.
  r.scene->between.show(*r.scene);
  if (cfg.shadowSwitch) {
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, r.shadowFbo);
    glDrawBuffer(GL_COLOR_ATTACHMENT0_EXT);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Blending stays off after this pass unless transparency turns it on below.
    glDisable(GL_BLEND);
    for (const SceneNode* node : r.scene->nodes) drawNode(r, *node, light, light, false, Backs::drawn);
    r.forgetShadowMap();  // the renderer's next frame must not take this map for its own
  }
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, cfg.bloom ? r.sceneFbo : 0);
  if (cfg.transparency) glEnable(GL_BLEND);
  // The window's framebuffer has no colour attachments, so without bloom the back buffer is named
  // instead.
  glDrawBuffer(cfg.bloom ? GL_COLOR_ATTACHMENT0_EXT : GL_BACK);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  for (const SceneNode* node : r.scene->nodes) drawNode(r, *node, *r.scene->camera, light, true, backs);
  if (cfg.bloom) r.postChain().draw(r.sceneColorTex, r.speed, 0);
  // Undoes the show above, so it must come after the last draw.
  r.scene->between.hide(*r.scene);
}
