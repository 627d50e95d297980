// Guards graphics start-up: the console shows only the version and profile lines with the shipped
// shaders, every render target is complete and has the window's size, the fixed GL state is in place,
// and every post-processing program reads the quad's inputs at the locations the quad was built with.
#include <gtest/gtest.h>

#include <string>

#include "render/renderer.h"

namespace {

// Width and height differ, so a target or viewport built with the two swapped fails the size
// checks.
constexpr int kWidth = 640;
constexpr int kHeight = 480;

// Built on the first call and shared by the whole suite. The tests read the GL state that its one
// init left behind, so a test that changes a binding puts it back to 0.
Renderer& renderer() {
  static Renderer r;
  return r;
}

// Keeps what init printed, because init runs once before the first test and its output is checked
// later.
std::string& startupOutput() {
  static std::string text;
  return text;
}

class RendererInitTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    testing::internal::CaptureStdout();
    bool opened = renderer().init(kWidth, kHeight);
    // The capture ends before the assertion, which returns from this function on failure and would
    // otherwise leave stdout redirected.
    startupOutput() = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(opened);
  }
};

// Asks the driver for the size of level 0. A texture that was never given storage reports 0 by 0,
// which the check on copyTexB relies on.
void expectTextureSize(GLuint texture, int width, int height) {
  glBindTexture(GL_TEXTURE_2D, texture);
  GLint w = 0, h = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
  glBindTexture(GL_TEXTURE_2D, 0);
  EXPECT_EQ(w, width) << "texture " << texture;
  EXPECT_EQ(h, height) << "texture " << texture;
}

TEST_F(RendererInitTest, PrintsOnlyTheVersionAndProfileLines) {
  const std::string& out = startupOutput();
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  ASSERT_EQ(out.rfind("OpenGL Version: ", 0), 0u) << out;
  std::string::size_type lineEnd = out.find('\n');
  ASSERT_NE(lineEnd, std::string::npos);
  // The version text depends on the driver and is not compared, but an extra line, such as a
  // shader log, fails here.
  EXPECT_EQ(out.substr(lineEnd + 1), "Having a core-profile\n");
}

TEST_F(RendererInitTest, FramebuffersAreComplete) {
  for (GLuint fbo : {renderer().shadowFbo, renderer().sceneFbo}) {
    // The status call reports on the bound framebuffer, so each one is bound first.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo);
    EXPECT_EQ(glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT), GLenum(GL_FRAMEBUFFER_COMPLETE_EXT)) << fbo;
  }
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
}

TEST_F(RendererInitTest, RenderTargetsHaveTheWindowSize) {
  const Renderer& r = renderer();
  EXPECT_EQ(r.width, kWidth);
  EXPECT_EQ(r.height, kHeight);
  for (GLuint t : {r.sceneColorTex, r.shadowDepthTex}) expectTextureSize(t, kWidth, kHeight);
  // Only a scaled picture is stretched from there.
  expectTextureSize(r.copyTexB, 0, 0);
  glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, r.sceneDepthRb);
  GLint w = 0, h = 0;
  glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &w);
  glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &h);
  glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
  EXPECT_EQ(w, kWidth);
  EXPECT_EQ(h, kHeight);
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  // The viewport comes back as x, y, width, height.
  EXPECT_EQ(viewport[2], kWidth);
  EXPECT_EQ(viewport[3], kHeight);
}

TEST_F(RendererInitTest, FixedStateIsSet) {
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  GLint src = 0, dst = 0, depthFunc = 0;
  glGetIntegerv(GL_BLEND_SRC_ALPHA, &src);
  glGetIntegerv(GL_BLEND_DST_ALPHA, &dst);
  glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
  EXPECT_EQ(src, GL_SRC_ALPHA);
  EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
  EXPECT_EQ(depthFunc, GL_LESS);
  // Starts at ones so that a query that writes nothing cannot pass for a black clear colour.
  GLfloat clear[4] = {1, 1, 1, 1};
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  for (float c : clear) EXPECT_EQ(c, 0.0f);
}

TEST_F(RendererInitTest, PostProgramsShareTheQuadsAttributeLocations) {
  const Renderer& r = renderer();
  GLint position = glGetAttribLocation(r.bloomProgram->program, "in_position");
  GLint texcoords = glGetAttribLocation(r.bloomProgram->program, "in_texcoords");
  // A missing attribute gives -1. Without these stops, programs all lacking it would compare
  // equal, and -1 cast to GLuint would be a huge index below.
  ASSERT_GE(position, 0);
  ASSERT_GE(texcoords, 0);
  for (const ShaderProgram* p :
       {r.bloomVertProgram, r.bloomFilterProgram, r.mixProgram, r.radialBlurProgram}) {
    EXPECT_EQ(glGetAttribLocation(p->program, "in_position"), position);
    EXPECT_EQ(glGetAttribLocation(p->program, "in_texcoords"), texcoords);
    EXPECT_EQ(glGetFragDataLocation(p->program, "out_color"), 0);
  }
  // Enabled flags and sizes belong to the bound vertex array, so the quad's must be bound before
  // they are queried.
  glBindVertexArray(r.quadVao);
  GLint enabled = 0, size = 0;
  glGetVertexAttribiv(static_cast<GLuint>(position), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
  glGetVertexAttribiv(static_cast<GLuint>(position), GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
  EXPECT_EQ(enabled, 1);
  EXPECT_EQ(size, 4);
  glBindVertexArray(0);
}

}  // namespace
