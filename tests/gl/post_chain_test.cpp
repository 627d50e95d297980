// Guards the post-processing chain against drifting from the plain chain it stands for. The renderer
// renders each pass straight into the texture the next one reads and builds only the mipmap level that
// is read; the plain chain below draws every pass into bloomFbo, copies the result out and rebuilds every
// mipmap chain after each copy. Both must put the same picture into the window, byte for byte.
#include <GL/glew.h>
#include <IL/il.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/mesh.h"
#include "assets/texture.h"
#include "platform/config.h"
#include "platform/glfw2/glfw2.h"
#include "render/renderer.h"
#include "scene/camera.h"
#include "scene/course_assembly.h"
#include "scene/light.h"
#include "scene/scene.h"
#include "scene/scene_node.h"
#include "support/keep.h"

namespace {

constexpr int kWidth = 256;
constexpr int kHeight = 192;

std::vector<unsigned char> readWindow() {
  std::vector<unsigned char> pixels(4 * kWidth * kHeight);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

std::vector<unsigned char>& presented() {
  static std::vector<unsigned char> pixels;
  return pixels;
}

void capturePresented() {
  presented() = readWindow();
}

void bindOnOwnUnit(GLuint texture) {
  glActiveTexture(GL_TEXTURE0 + texture);
  glBindTexture(GL_TEXTURE_2D, texture);
}

void rebuildMipmaps(GLuint texture) {
  glBindTexture(GL_TEXTURE_2D, texture);
  glGenerateMipmapEXT(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, 0);
}

void copyInto(GLuint texture) {
  glBindTexture(GL_TEXTURE_2D, texture);
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, kWidth, kHeight);
  glGenerateMipmapEXT(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, 0);
}

void levelRange(GLint base, GLint max) {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, base);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, max);
}

// One pass of the plain chain: program, quad, samplers on the units of their names; `between` runs after
// the draw with the tex2 unit still active.
template <typename Between>
void pass(const Renderer& r, const ShaderProgram& program, GLuint tex, GLuint tex2, Between between) {
  glUseProgram(program.program);
  glBindVertexArray(r.quadVao);
  bindOnOwnUnit(tex);
  glUniform1i(glGetUniformLocation(program.program, "tex"), static_cast<GLint>(tex));
  bindOnOwnUnit(tex2);
  glUniform1i(glGetUniformLocation(program.program, "tex2"), static_cast<GLint>(tex2));
  if (&program == r.radialBlurProgram) glUniform1f(glGetUniformLocation(program.program, "speed"), r.speed);
  glDrawArrays(GL_TRIANGLES, 0, 6);
  between();
  glBindVertexArray(0);
  glUseProgram(0);
}

void plainChain(const Renderer& r) {
  auto clear = [] { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); };
  auto nothing = [] {};
  glDisable(GL_BLEND);
  rebuildMipmaps(r.sceneColorTex);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, r.bloomFbo);
  glDisable(GL_DEPTH_TEST);
  glDrawBuffer(GL_COLOR_ATTACHMENT0_EXT);
  clear();
  pass(r, *r.bloomFilterProgram, r.sceneColorTex, 0, [] {
    glBindTexture(GL_TEXTURE_2D, 0);
    glEnable(GL_DEPTH_TEST);
  });
  rebuildMipmaps(r.bloomColorTex);
  copyInto(r.copyTexA);
  // The first blur reads copyTexA, the exact copy of the texture it draws into.
  pass(r, *r.bloomProgram, r.copyTexA, r.copyTexA, [] { levelRange(0, 1000); });
  rebuildMipmaps(r.bloomColorTex);
  copyInto(r.copyTexA);
  copyInto(r.copyTexB);
  clear();
  pass(r, *r.bloomVertProgram, r.copyTexA, r.copyTexB, [] { levelRange(0, 1000); });
  rebuildMipmaps(r.bloomColorTex);
  copyInto(r.copyTexA);
  clear();
  bindOnOwnUnit(r.copyTexA);
  levelRange(2, 2);
  pass(r, *r.mixProgram, r.sceneColorTex, r.copyTexA, [] { levelRange(0, 1000); });
  copyInto(r.copyTexA);
  clear();
  pass(r, *r.radialBlurProgram, r.copyTexA, 0, nothing);
  copyInto(r.copyTexA);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  clear();
  pass(r, *r.mixProgram, r.copyTexA, 0, nothing);
  glBindTexture(GL_TEXTURE_2D, 0);
  glEnable(GL_DEPTH_TEST);
}

class PostChainTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    testing::internal::CaptureStdout();
    ASSERT_TRUE(renderer().init(kWidth, kHeight));
    auto* phong = new ShaderProgram("../Harrowquill2/shader/phong");
    glBindFragDataLocation(phong->program, 0, "out_color");
    phong->link();
    testing::internal::GetCapturedStdout();
    renderer().phongProgram = phong;
    ilInit();
    glfw2::setBeforeSwap(&capturePresented);
    config().modelFolder = std::string(HQ_FIXTURE_DIR) + "/render/";
  }

  static Renderer& renderer() {
    static Renderer r;
    return r;
  }

  // A bright lit quad and a checker board: highlights to bloom and edges to blur.
  static Scene* brightScene() {
    auto* white = keep(new Texture());
    white->makeWhite();
    auto* checker = keep(new Texture());
    checker->makeChecker();
    GLuint whiteName = white->upload(), checkerName = checker->upload();
    auto* scene = keep(new Scene());  // with it, every node, mesh, light and camera added to it
    scene->camera = new Camera(new Matrix4(perspectiveDegrees(60, float(kWidth) / kHeight, 0.1f, 100)),
                               new Matrix4(1.0f));
    scene->addLight(new Light{new glm::vec4(0, 0, 2, 1), 0.9f});
    auto add = [&](float x, float size, GLuint texture) {
      auto* node = new SceneNode(new Mesh("quad.obj", false, false));
      node->colorTexture = texture;
      node->bumpTexture = whiteName;
      node->translate(x, 0, -3);
      node->scale(size, size, 1);
      scene->addNode(node, "things");
    };
    add(-0.8f, 1.2f, whiteName);
    add(0.9f, 1.4f, checkerName);
    createVertexArrays(*scene, *renderer().phongProgram);
    return scene;
  }
};

// With the glow on the quarter-size grid, and with it at full size as for pictures that do not divide
// into whole 4 x 4 blocks; still (speed 0, the mix drawn into the window) and moving.
TEST_F(PostChainTest, SamePictureAsThePlainChain) {
  Renderer& r = renderer();
  r.scene = brightScene();
  config().shadowSwitch = false;
  config().bloom = true;
  for (bool onGrid : {true, false}) {
    r.glowOnGridAllowed = onGrid;
    for (float speed : {0.0f, 0.7f, 0.0f}) {
      r.speed = speed;
      r.renderFrame();
      std::vector<unsigned char> ours = presented();
      plainChain(r);  // sceneColorTex still holds this frame's scene
      std::vector<unsigned char> plain = readWindow();
      ASSERT_EQ(ours.size(), plain.size());
      size_t differing = 0;
      for (size_t i = 0; i < ours.size(); ++i) differing += ours[i] != plain[i];
      EXPECT_EQ(differing, 0u) << "at speed " << speed << (onGrid ? " on the grid" : " at full size");
      int lit = 0;
      for (size_t i = 0; i < ours.size(); i += 4) lit += ours[i] > 100;
      EXPECT_GT(lit, kWidth * kHeight / 20) << "the picture should not be empty";
    }
  }
  r.glowOnGridAllowed = true;
}

// In wireframe mode the quads are drawn as outlines; the targets must then start as the plain chain's do.
TEST_F(PostChainTest, SameOutlinesAsThePlainChainInWireframeMode) {
  Renderer& r = renderer();
  r.scene = brightScene();
  config().shadowSwitch = false;
  config().bloom = true;
  config().wireframe = true;
  glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  r.speed = 0.4f;
  r.renderFrame();
  r.renderFrame();  // leftovers of an earlier frame must not show through either
  std::vector<unsigned char> ours = presented();
  plainChain(r);
  std::vector<unsigned char> plain = readWindow();
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  config().wireframe = false;
  size_t differing = 0, lit = 0;
  for (size_t i = 0; i < ours.size(); ++i) differing += ours[i] != plain[i];
  for (size_t i = 0; i < ours.size(); i += 4) lit += ours[i] > 0;
  EXPECT_EQ(differing, 0u);
  EXPECT_GT(lit, 0u) << "the outlines should show";
  EXPECT_LT(lit, ours.size() / 4 / 4) << "only outlines, not filled quads";
}

// A bright patch glows into its dark surroundings only with bloom on; the speed blur leaves the middle of the
// screen alone and smears what lies away from it.
TEST_F(PostChainTest, BloomSpreadsLightAndSpeedSmearsTowardsTheMiddle) {
  Renderer& r = renderer();
  r.scene = brightScene();
  config().shadowSwitch = false;
  auto frame = [&](bool bloom, float speed) {
    config().bloom = bloom;
    r.speed = speed;
    r.renderFrame();
    return presented();
  };
  auto red = [](const std::vector<unsigned char>& f, int x, int y) { return int(f[4 * (y * kWidth + x)]); };
  // Just left of the white quad's left edge the window is black without bloom.
  std::vector<unsigned char> plain = frame(false, 0);
  std::vector<unsigned char> glowing = frame(true, 0);
  int edge = 0;
  while (edge < kWidth / 2 && red(plain, edge, 96) < 200) ++edge;
  ASSERT_LT(edge, kWidth / 2) << "the white quad is missing";
  const int outside = edge - 3;
  EXPECT_LT(red(plain, outside, 96), 5);
  EXPECT_GT(red(glowing, outside, 96), red(plain, outside, 96) + 10) << "no glow around the bright quad";
  std::vector<unsigned char> fast = frame(true, 1);
  EXPECT_EQ(red(fast, kWidth / 2, kHeight / 2), red(glowing, kWidth / 2, kHeight / 2));
  int changed = 0;
  for (int x = 0; x < kWidth; ++x) changed += red(fast, x, 96) != red(glowing, x, 96);
  EXPECT_GT(changed, 20) << "speed 1 should smear the picture";
}

TEST_F(PostChainTest, LeavesTheStateTheNextFrameExpects) {
  Renderer& r = renderer();
  r.scene = brightScene();
  config().bloom = true;
  r.renderFrame();
  GLint framebuffer = -1, unit = 0, bound = -1, base = -1, max = -1;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
  glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(framebuffer, 0);
  EXPECT_EQ(unit, GL_TEXTURE0);
  EXPECT_EQ(bound, 0);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  glBindTexture(GL_TEXTURE_2D, r.copyTexA);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, &base);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &max);
  glBindTexture(GL_TEXTURE_2D, 0);
  EXPECT_EQ(base, 0);
  EXPECT_EQ(max, 1000);
}

}  // namespace
