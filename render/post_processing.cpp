// The post-processing chain: bright-pass, two blur passes, the glow mixed into the scene, and the speed
// blur. Each pass renders straight into the texture the next one reads, where the plain chain would draw
// into bloomFbo and copy the result out; only the mipmap level that is read is built; and the speed blur
// draws into the window itself, since the final mix with an empty second texture would copy it unchanged.
#include "render/renderer.h"

namespace {

void bindOnOwnUnit(GLuint texture) {
  glActiveTexture(GL_TEXTURE0 + texture);
  glBindTexture(GL_TEXTURE_2D, texture);
}

void setLevelRange(GLuint texture, GLint base, GLint max) {
  bindOnOwnUnit(texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, base);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, max);
  glActiveTexture(GL_TEXTURE0);
}

GLuint framebufferFor(GLuint texture) {
  GLuint fbo = 0;
  glGenFramebuffersEXT(1, &fbo);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo);
  glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  return fbo;
}

void target(GLuint fbo) {
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo);
  glDrawBuffer(fbo ? GL_COLOR_ATTACHMENT0_EXT : GL_BACK);
}

constexpr GLint kGlowLevel = 2;  // the mix reads the blurred glow at a quarter of the size

}  // namespace

void Renderer::createPostTargets() {
  copyFboA_ = framebufferFor(copyTexA);
  copyFboB_ = framebufferFor(copyTexB);
}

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

void Renderer::buildMipmapsUpTo(GLuint texture, GLint level) const {
  setLevelRange(texture, 0, level);
  bindOnOwnUnit(texture);
  glGenerateMipmapEXT(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 1000);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
}

void Renderer::postProcess() {
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);  // every pass covers the whole target; nothing to test against

  target(copyFboA_);
  drawQuad(*bloomFilterProgram, sceneColorTex, 0);
  target(copyFboB_);
  drawQuad(*bloomProgram, copyTexA, copyTexA);
  target(copyFboA_);
  drawQuad(*bloomVertProgram, copyTexB, copyTexB);
  buildMipmapsUpTo(copyTexA, kGlowLevel);

  target(copyFboB_);
  setLevelRange(copyTexA, kGlowLevel, kGlowLevel);
  drawQuad(*mixProgram, sceneColorTex, copyTexA);
  setLevelRange(copyTexA, 0, 1000);

  target(0);
  drawQuad(*radialBlurProgram, copyTexB, 0);

  glEnable(GL_DEPTH_TEST);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, 0);
}
