#include "render/renderer.h"

namespace {

void bindOnOwnUnit(GLuint texture) {
  glActiveTexture(GL_TEXTURE0 + texture);
  glBindTexture(GL_TEXTURE_2D, texture);
}

void rebuildMipmaps(GLuint texture) {
  glBindTexture(GL_TEXTURE_2D, texture);
  glGenerateMipmapEXT(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, 0);
}

void setLevelRange(GLuint texture, GLint base, GLint max) {
  bindOnOwnUnit(texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, base);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, max);
}

}  // namespace

// Samplers follow the unit-per-name scheme; a zero tex2 leaves the sampler on unit 0 with nothing bound.
void Renderer::drawQuad(const ShaderProgram& program, GLuint tex, GLuint tex2) const {
  glUseProgram(program.program);
  glBindVertexArray(quadVao);
  bindOnOwnUnit(tex);
  glUniform1i(glGetUniformLocation(program.program, "tex"), static_cast<GLint>(tex));
  bindOnOwnUnit(tex2);
  glUniform1i(glGetUniformLocation(program.program, "tex2"), static_cast<GLint>(tex2));
  if (&program == radialBlurProgram) glUniform1f(glGetUniformLocation(program.program, "speed"), speed);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDrawArrays(GL_TRIANGLES, 0, 6);
  glBindVertexArray(0);
  glUseProgram(0);
}

void Renderer::copyInto(GLuint texture) const {
  glBindTexture(GL_TEXTURE_2D, texture);
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
  glGenerateMipmapEXT(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, 0);
}

// Bright-pass, two blur passes, the glow mixed into the scene, the speed blur, and the final mix into the
// window.
void Renderer::postProcess() {
  glDisable(GL_BLEND);
  rebuildMipmaps(sceneColorTex);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, bloomFbo);
  glDisable(GL_DEPTH_TEST);
  glDrawBuffer(GL_COLOR_ATTACHMENT0_EXT);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  drawQuad(*bloomFilterProgram, sceneColorTex, 0);
  glEnable(GL_DEPTH_TEST);
  rebuildMipmaps(bloomColorTex);
  copyInto(copyTexA);

  // The first blur reads the copy of the bright pass, never the texture it draws into.
  drawQuad(*bloomProgram, copyTexA, copyTexA);
  setLevelRange(copyTexA, 0, 1000);
  rebuildMipmaps(bloomColorTex);
  copyInto(copyTexA);
  copyInto(copyTexB);

  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  drawQuad(*bloomVertProgram, copyTexA, copyTexB);
  setLevelRange(copyTexB, 0, 1000);
  rebuildMipmaps(bloomColorTex);
  copyInto(copyTexA);

  // The glow is read at a quarter of the size, which widens it for free.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  setLevelRange(copyTexA, 2, 2);
  drawQuad(*mixProgram, sceneColorTex, copyTexA);
  setLevelRange(copyTexA, 0, 1000);
  copyInto(copyTexA);

  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  drawQuad(*radialBlurProgram, copyTexA, 0);
  copyInto(copyTexA);

  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  drawQuad(*mixProgram, copyTexA, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, 0);
}
