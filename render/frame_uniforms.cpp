/*
 * Snapshots the frame's matrices in start, then applyTo uploads them with the lights to each
 * program whose stamp differs from the current frame number.
 */
#include "render/frame_uniforms.h"

#include <GL/glew.h>

#include <glm/gtc/type_ptr.hpp>

#include "render/phong_locations.h"
#include "scene/camera.h"
#include "scene/light.h"

namespace {

void setMatrix(GLint location, const Matrix4& m) {
  glUniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(m));
}

}  // namespace

void FrameUniforms::start(const Camera& viewer, const Camera& lightCamera,
                          const std::vector<Light*>& lights) {
  // Makes every earlier stamp stale at once: going from 4 to 5, a program stamped 4 uploads at its
  // next draw, then skips.
  ++frame_;
  view_ = glm::inverse(*viewer.matrix);
  inverseView_ = *viewer.matrix;
  projection_ = *viewer.projection;
  lightMatrix_ = glm::inverse(*lightCamera.matrix);
  lightProjection_ = *lightCamera.projection;
  // Only the address is kept, so the vector must outlive the frame's draws.
  lights_ = &lights;
}

void FrameUniforms::applyTo(PhongLocations& at) {
  if (at.frameUniformsOf == frame_) {
    ++skips;
    return;
  }
  at.frameUniformsOf = frame_;
  ++uploads;
  setMatrix(at.view, view_);
  setMatrix(at.projection, projection_);
  setMatrix(at.lightMatrix, lightMatrix_);
  setMatrix(at.lightProjection, lightProjection_);
  setMatrix(at.inverseView, inverseView_);
  const std::vector<Light*>& lights = *lights_;
  glUniform1f(at.lightCount, static_cast<float>(lights.size()));
  for (size_t i = 0; i < lights.size(); ++i) {
    glUniform3fv(at.lights[i].position, 1, glm::value_ptr(*lights[i]->position));
    glUniform1f(at.lights[i].intensity, lights[i]->intensity);
  }
  // Needs at least one light; the scene pass returns before start when there is none.
  glUniform1f(at.lightIntensity, lights[0]->intensity);
}
