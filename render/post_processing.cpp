// The post-processing chain: bright-pass, two blur passes, the glow mixed into the scene, and the speed
// blur. Each pass renders straight into the texture the next one reads, where the plain chain would draw
// into bloomFbo and copy the result out; only the mipmap level that is read is built; and the speed blur
// draws into the window itself, since the final mix with an empty second texture would copy it unchanged.
#include "app/config.h"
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

void copyPicture(GLuint fromFbo, GLuint toFbo, int width, int height) {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fromFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, toFbo);
  glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, toFbo);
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

// In wireframe mode the quads cover only their outlines, so each target must start as the plain chain's
// does: cleared, or for the first blur holding the bright-pass it draws over.
void Renderer::postProcess() {
  const bool outlines = config().wireframe;
  auto startTarget = [&](GLuint fbo) {
    target(fbo);
    if (outlines) glClear(GL_COLOR_BUFFER_BIT);
  };
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);  // no pass tests depth; the plain chain's quads always pass

  startTarget(copyFboA_);
  drawQuad(*bloomFilterProgram, sceneColorTex, 0);
  target(copyFboB_);
  if (outlines) copyPicture(copyFboA_, copyFboB_, width, height);
  drawQuad(*bloomProgram, copyTexA, copyTexA);
  startTarget(copyFboA_);
  drawQuad(*bloomVertProgram, copyTexB, copyTexB);
  buildMipmapsUpTo(copyTexA, kGlowLevel);

  startTarget(copyFboB_);
  setLevelRange(copyTexA, kGlowLevel, kGlowLevel);
  drawQuad(*mixProgram, sceneColorTex, copyTexA);
  setLevelRange(copyTexA, 0, 1000);

  if (outlines) {
    // Lines sample between texels, so the final mix no longer copies exactly: draw it as well.
    startTarget(copyFboA_);
    drawQuad(*radialBlurProgram, copyTexB, 0);
    target(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawQuad(*mixProgram, copyTexA, 0);
  } else {
    target(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawQuad(*radialBlurProgram, copyTexB, 0);
  }

  glEnable(GL_DEPTH_TEST);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, 0);
}
