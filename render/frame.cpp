#include <cstdint>
#include <glm/gtc/type_ptr.hpp>
#include <string>

#include "assets/mesh.h"
#include "platform/config.h"
#include "platform/glfw2/glfw2.h"
#include "render/renderer.h"
#include "render/shader_variant.h"
#include "scene/camera.h"
#include "scene/light.h"
#include "scene/scene.h"
#include "scene/scene_node.h"

namespace {

void setMatrix(GLint location, const Matrix4& m) {
  glUniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(m));
}

GLint minFilterFor(int mipmapMode) {
  switch (mipmapMode) {
    case 1:
      return GL_LINEAR_MIPMAP_LINEAR;
    case 3:
      return GL_LINEAR_MIPMAP_NEAREST;
    default:
      return GL_LINEAR;
  }
}

// The vertex arrays draw by index, one index per corner of the mesh in the mesh's order.
void drawCorners(int first, int count) {
  const auto byteOffset = static_cast<uintptr_t>(first) * sizeof(GLuint);
  glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, reinterpret_cast<const void*>(byteOffset));
}

}  // namespace

void Renderer::renderFrame() {
  const Config& cfg = config();
  Matrix4 lightProjection, lightMatrix;
  Camera light = lightCamera(lightProjection, lightMatrix, width, height);
  if (cfg.shadowSwitch) shadowPass(light);
  scenePass(light);
  if (scene) ghostPass.draw(*scene, phongProgram->program);
  if (cfg.bloom) postProcess();
  glfw2::glfwSwapBuffers();
}

void Renderer::scenePass(const Camera& lightCamera) {
  const Config& cfg = config();
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, cfg.bloom ? sceneFbo : 0);
  if (cfg.transparency) glEnable(GL_BLEND);
  glDrawBuffer(cfg.bloom ? GL_COLOR_ATTACHMENT0_EXT : GL_BACK);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!scene || scene->lights.empty()) return;  // nothing to light: a cleared frame
  const glm::mat4 clipFromWorld = clipFromWorldOf(*scene->camera);
  for (const SceneNode* node : scene->nodes)
    drawNode(*node, *scene->camera, lightCamera, clipFromWorld, Pass::scene);
}

void Renderer::findLocations(PhongLocations& cache, GLuint program, size_t lightCount) {
  if (cache.program != program) {
    cache = PhongLocations{};
    cache.program = program;
    auto at = [program](const char* name) { return glGetUniformLocation(program, name); };
    cache.transform = at("transform_matrix");
    cache.view = at("view_matrix");
    cache.transposedInverseTransform = at("transp_inv_transform_matrix");
    cache.projection = at("projection_matrix");
    cache.lightMatrix = at("lightmatrix");
    cache.lightProjection = at("lightprojmatrix");
    cache.inverseView = at("inverse_view_matrix");
    cache.lightCount = at("in_lightcount");
    cache.lightIntensity = at("in_lightintensity");
    cache.ambient = at("in_ambientcoefficient");
    cache.diffuse = at("in_diffusecoefficient");
    cache.specular = at("in_specularcoefficient");
    cache.shininess = at("in_shininess");
    cache.colorTexture = at("in_tex");
    cache.bumpTexture = at("in_bump");
    cache.shadowMap = at("in_shadowmap");
  }
  for (size_t i = cache.indexedLightPositions.size(); i < lightCount; ++i) {
    std::string index = std::to_string(i) + "]";
    cache.indexedLightPositions.push_back(glGetUniformLocation(program, ("in_lightpos[" + index).c_str()));
    cache.indexedLightIntensities.push_back(
        glGetUniformLocation(program, ("in_lightintensity[" + index).c_str()));
  }
}

// The lit-scene program, or its self-lit build for a node that takes neither diffuse nor specular light:
// exactly the nodes the program's own shortcut draws with the ambient term alone.
GLuint Renderer::programFor(const SceneNode& node) {
  const GLuint phong = phongProgram->program;
  if (!selfLitVariant || node.diffuse != 0.0f || node.specular != 0.0f) return phong;
  if (selfLitBase_ != phong) {
    if (selfLitProgram_) glDeleteProgram(selfLitProgram_);
    selfLitProgram_ =
        buildShaderVariant(phong, phongProgram->vertexShader, phongProgram->fragmentShader, "SELF_LIT");
    selfLitBase_ = phong;
  }
  return selfLitProgram_ ? selfLitProgram_ : phong;
}

void Renderer::drawNode(const SceneNode& node, const Camera& viewer, const Camera& lightCamera,
                        const glm::mat4& clipFromWorld, Pass pass) {
  const std::vector<Light*>& lights = scene->lights;
  const GLuint program = programFor(node);
  PhongLocations& at = program == phongProgram->program ? phong_ : selfLit_;
  findLocations(at, program, lights.size());
  glUseProgram(program);
  glBindVertexArray(node.vao);

  setMatrix(at.transform, node.model);
  setMatrix(at.view, glm::inverse(*viewer.matrix));
  setMatrix(at.transposedInverseTransform, glm::transpose(glm::inverse(node.model)));
  setMatrix(at.projection, *viewer.projection);
  if (pass == Pass::scene) {
    setMatrix(at.lightMatrix, glm::inverse(*lightCamera.matrix));
    setMatrix(at.lightProjection, *lightCamera.projection);
  }
  setMatrix(at.inverseView, *viewer.matrix);

  glUniform1f(at.lightCount, static_cast<float>(lights.size()));
  for (size_t i = 0; i < lights.size(); ++i) {
    glUniform3fv(at.indexedLightPositions[i], 1, glm::value_ptr(*lights[i]->position));
    glUniform1f(at.indexedLightIntensities[i], lights[i]->intensity);
  }
  glUniform1f(at.lightIntensity, lights[0]->intensity);
  glUniform1f(at.ambient, node.ambient);
  glUniform1f(at.diffuse, node.diffuse);
  glUniform1f(at.specular, node.specular);
  glUniform1f(at.shininess, node.shininess);

  bindSceneTexture(node.colorTexture, at.colorTexture, pass);
  bindSceneTexture(node.bumpTexture, at.bumpTexture, pass);
  if (pass == Pass::scene) {
    GLuint shadowMap = config().shadowSwitch ? shadowDepthTex : 0;
    glActiveTexture(GL_TEXTURE0 + shadowMap);
    glBindTexture(GL_TEXTURE_2D, shadowMap);
    glUniform1i(at.shadowMap, static_cast<GLint>(shadowMap));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
  }

  drawTriangles(node, clipFromWorld);
  glBindVertexArray(0);
  glUseProgram(0);
}

// As the vertex stage places a point: the view matrix takes it as a row vector.
glm::mat4 Renderer::clipFromWorldOf(const Camera& viewer) {
  return *viewer.projection * glm::transpose(glm::inverse(*viewer.matrix));
}

void Renderer::drawTriangles(const SceneNode& node, const glm::mat4& clipFromWorld) {
  if (!skipUnseenTriangles) {
    drawCorners(0, node.mesh->vertexCount);
    return;
  }
  auto chunks = chunks_.find(node.mesh);
  if (chunks == chunks_.end()) chunks = chunks_.emplace(node.mesh, MeshChunks(*node.mesh)).first;
  for (const VertexRange& range : chunks->second.visibleRanges(clipFromWorld * node.model))
    drawCorners(range.first, range.count);
}

// Every texture lives on the unit numbered like its own name, and its sampler gets that number.
void Renderer::bindSceneTexture(GLuint texture, GLint location, Pass pass) const {
  glActiveTexture(GL_TEXTURE0 + texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  if (pass == Pass::scene) {
    const Config& cfg = config();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilterFor(cfg.mipmapMode));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, cfg.magFilterSwitch ? GL_NEAREST : GL_LINEAR);
  }
  glUniform1i(location, static_cast<GLint>(texture));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, 0);
}
