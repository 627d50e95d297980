// The post-processing chain: bright-pass, two blur passes, the glow mixed into the scene, and the speed
// blur. Each pass renders straight into the texture the next one reads, where the plain chain would draw
// into bloomFbo and copy the result out; only the mipmap levels that are read are built; and the speed
// blur draws into the window itself, since the final mix with an empty second texture would copy it
// unchanged.
//
// The glow shaders work on a grid of one cell per 4 x 4 pixels (mipmap level 2), so their full-size
// output is constant over each block and its level 2 holds exactly the cell values. When the picture
// divides into whole blocks, the three glow passes therefore render straight into level 2 at a sixteenth
// of the pixels, with the same result.
#include "platform/config.h"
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

GLuint framebufferFor(GLuint texture, GLint level) {
  GLuint fbo = 0;
  glGenFramebuffersEXT(1, &fbo);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo);
  glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, level);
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

constexpr GLint kGlowLevel = 2;  // the glow grid: a quarter of the picture's width and height
constexpr int kGlowBlock = 1 << kGlowLevel;

// Every mipmap level, in one piece from the start: a level added later would be stored apart at first,
// and a framebuffer rendering into it in the first frame would not reach what the samplers read.
void allocateMipmaps(GLuint texture) {
  glBindTexture(GL_TEXTURE_2D, texture);
  glGenerateMipmapEXT(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace

void Renderer::createPostTargets() {
  allocateMipmaps(sceneColorTex);
  allocateMipmaps(copyTexA);
  allocateMipmaps(copyTexB);
  copyFboA_ = framebufferFor(copyTexA, 0);
  copyFboB_ = framebufferFor(copyTexB, 0);
  glowFboA_ = framebufferFor(copyTexA, kGlowLevel);
  glowFboB_ = framebufferFor(copyTexB, kGlowLevel);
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
// does: cleared, or for the first blur holding the bright-pass it draws over; and level 2 of an outline
// picture is no longer made of whole blocks, so the glow passes run at full size there.
void Renderer::postProcess() {
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);  // no pass tests depth; the plain chain's quads always pass
  buildMipmapsUpTo(sceneColorTex, kGlowLevel);

  const bool wholeBlocks = width % kGlowBlock == 0 && height % kGlowBlock == 0;
  const bool onGrid = glowOnGridAllowed && wholeBlocks && !config().wireframe;
  const GLuint glow = onGrid ? glowOnGrid() : glowAtFullSize();
  // The mix goes where the speed blur reads it, or where the speed blur would copy it unchanged.
  const bool still = speed <= 0.0f && !config().wireframe;
  const GLuint mixTarget = glow == copyTexA ? copyFboB_ : copyFboA_;
  const GLuint mixed = glow == copyTexA ? copyTexB : copyTexA;
  // A filled quad covers every pixel of its target, so only outlines need a cleared one.
  target(still ? 0 : mixTarget);
  if (config().wireframe) glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  setLevelRange(glow, kGlowLevel, kGlowLevel);
  drawQuad(*mixProgram, sceneColorTex, glow);
  setLevelRange(glow, 0, 1000);
  if (!still) speedBlurIntoWindow(mixed);

  glEnable(GL_DEPTH_TEST);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, 0);
}

// The three glow passes at the grid's size, each into level 2 of a copy texture. Returns the texture
// whose level 2 holds the blurred glow.
GLuint Renderer::glowOnGrid() {
  glViewport(0, 0, width / kGlowBlock, height / kGlowBlock);
  target(glowFboB_);
  drawQuad(*bloomFilterProgram, sceneColorTex, 0);
  target(glowFboA_);
  drawQuad(*bloomProgram, copyTexB, copyTexB);
  target(glowFboB_);
  drawQuad(*bloomVertProgram, copyTexA, copyTexA);
  glViewport(0, 0, width, height);
  return copyTexB;
}

// The same passes over the whole picture, each followed by the mipmap levels the next one reads.
GLuint Renderer::glowAtFullSize() {
  const bool outlines = config().wireframe;
  auto startTarget = [&](GLuint fbo) {
    target(fbo);
    if (outlines) glClear(GL_COLOR_BUFFER_BIT);
  };
  startTarget(copyFboA_);
  drawQuad(*bloomFilterProgram, sceneColorTex, 0);
  buildMipmapsUpTo(copyTexA, kGlowLevel);
  target(copyFboB_);
  if (outlines) copyPicture(copyFboA_, copyFboB_, width, height);
  drawQuad(*bloomProgram, copyTexA, copyTexA);
  buildMipmapsUpTo(copyTexB, kGlowLevel);
  startTarget(copyFboA_);
  drawQuad(*bloomVertProgram, copyTexB, copyTexB);
  buildMipmapsUpTo(copyTexA, kGlowLevel);
  return copyTexA;
}

void Renderer::speedBlurIntoWindow(GLuint mixed) {
  if (config().wireframe) {
    // Lines sample between texels, so the final mix no longer copies exactly: draw it as well.
    const GLuint blurredFbo = mixed == copyTexA ? copyFboB_ : copyFboA_;
    const GLuint blurred = mixed == copyTexA ? copyTexB : copyTexA;
    target(blurredFbo);
    glClear(GL_COLOR_BUFFER_BIT);
    drawQuad(*radialBlurProgram, mixed, 0);
    target(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawQuad(*mixProgram, blurred, 0);
    return;
  }
  target(0);
  drawQuad(*radialBlurProgram, mixed, 0);
}
