#include "render/post_chain.h"

#include <string>
#include <vector>

#include "assets/shader_program.h"
#include "platform/config.h"
#include "render/compiled_shader.h"
#include "render/shader_variant.h"
#include "render/texture_framebuffer.h"

namespace {

// One level only, filtered linearly: the mix magnifies it, the blurs fetch its texels.
void allocateGrid(GLuint texture, int width, int height) {
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
}

int cellsFor(int pixels) {
  return (pixels + PostChain::kGlowBlock - 1) / PostChain::kGlowBlock;
}

int halfOf(int pixels) {
  return (pixels + 1) / 2;
}

constexpr const char* kStreaksFinish = "STREAKS_FINISH";
constexpr const char* kStretched = "STRETCHED";

// The build of `program` with `macros` defined, or 0 when its fragment shader does not mention them all:
// without them it would be the program itself, which draws something else.
GLuint buildOf(const ShaderProgram& program, const std::vector<std::string>& macros) {
  const std::string source = sourceOf(program.fragmentShader);
  for (const std::string& macro : macros)
    if (source.find(macro) == std::string::npos) return 0;
  return buildShaderVariant(program.program, program.vertexShader, source, macros);
}

// In wireframe mode the quads cover only their outlines: each target starts cleared, so that nothing
// of an earlier frame shows between the lines.
void startPass(GLuint fbo) {
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo);
  glDrawBuffer(fbo ? GL_COLOR_ATTACHMENT0_EXT : GL_BACK);
  if (config().wireframe) glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void bindOnOwnUnit(GLuint texture) {
  glActiveTexture(GL_TEXTURE0 + texture);
  glBindTexture(GL_TEXTURE_2D, texture);
}

// Samplers follow the unit-per-name scheme; a zero tex2 leaves the sampler on unit 0 with nothing bound.
void drawQuad(GLuint quadVao, GLuint program, GLuint tex, GLuint tex2, float speed) {
  glUseProgram(program);
  glBindVertexArray(quadVao);
  bindOnOwnUnit(tex);
  glUniform1i(glGetUniformLocation(program, "tex"), static_cast<GLint>(tex));
  bindOnOwnUnit(tex2);
  glUniform1i(glGetUniformLocation(program, "tex2"), static_cast<GLint>(tex2));
  glUniform1f(glGetUniformLocation(program, "speed"), speed);  // only the speed blur has it
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDrawArrays(GL_TRIANGLES, 0, 6);
  glBindVertexArray(0);
  glUseProgram(0);
}

}  // namespace

void PostChain::create(const PostPrograms& programs, int pictureWidth, int pictureHeight) {
  programs_ = programs;
  for (int i = 0; i < 2; ++i) glGenTextures(1, &glowTex[i]);
  glGenTextures(1, &streakTex);
  resize(pictureWidth, pictureHeight);
  for (int i = 0; i < 2; ++i) glowFbo_[i] = framebufferFor(glowTex[i]);
  streakFbo_ = framebufferFor(streakTex);
  streaksFinish_ = buildOf(*programs.speedBlur, {kStreaksFinish});
  if (streaksFinish_) stretchedFinish_ = buildOf(*programs.speedBlur, {kStreaksFinish, kStretched});
  stretchedMix_ = buildOf(*programs.mix, {kStretched});
}

void PostChain::resize(int pictureWidth, int pictureHeight) {
  width_ = pictureWidth;
  height_ = pictureHeight;
  for (GLuint texture : glowTex) allocateGrid(texture, cellsFor(width_), cellsFor(height_));
  allocateGrid(streakTex, halfOf(width_), halfOf(height_));
}

bool PostChain::finishesOverWindow(float speed) const {
  return speed > 0.0f ? stretchedFinish_ != 0 : stretchedMix_ != 0;
}

void PostChain::draw(GLuint scenePicture, float speed, GLuint finalFbo) const {
  drawInto(scenePicture, speed, finalFbo, width_, height_);
}

void PostChain::drawOverWindow(GLuint scenePicture, float speed, int windowWidth, int windowHeight) const {
  ++stretchedFrames;
  drawInto(scenePicture, speed, 0, windowWidth, windowHeight);
}

void PostChain::drawInto(GLuint scenePicture, float speed, GLuint finalFbo, int finalWidth,
                         int finalHeight) const {
  const PostPrograms& p = programs_;
  const bool stretched = finalWidth != width_ || finalHeight != height_;
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);  // the quads cover every pixel; nothing to test

  glViewport(0, 0, cellsFor(width_), cellsFor(height_));
  startPass(glowFbo_[0]);
  drawQuad(p.quadVao, p.brightPass->program, scenePicture, 0, speed);
  startPass(glowFbo_[1]);
  drawQuad(p.quadVao, p.blurAcross->program, glowTex[0], 0, speed);
  startPass(glowFbo_[0]);
  drawQuad(p.quadVao, p.blurDown->program, glowTex[1], 0, speed);

  // Moving, the speed blur adds the glow itself, with its streaks; standing still it would pass the mixed
  // picture on unchanged.
  if (speed > 0.0f && streaksFinish_) {
    ++halfSizeStreakFrames;
    glViewport(0, 0, halfOf(width_), halfOf(height_));
    startPass(streakFbo_);
    drawQuad(p.quadVao, p.speedBlur->program, scenePicture, glowTex[0], speed);
    glViewport(0, 0, finalWidth, finalHeight);
    startPass(finalFbo);
    drawQuad(p.quadVao, stretched ? stretchedFinish_ : streaksFinish_, scenePicture, streakTex, speed);
  } else {
    glViewport(0, 0, finalWidth, finalHeight);
    startPass(finalFbo);
    const GLuint mix = stretched ? stretchedMix_ : p.mix->program;
    drawQuad(p.quadVao, speed > 0.0f ? p.speedBlur->program : mix, scenePicture, glowTex[0], speed);
  }

  glEnable(GL_DEPTH_TEST);
}
