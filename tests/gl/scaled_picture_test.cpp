// Guards the scaled 3D picture: at scale 1 the frame is the full-size one byte for byte, also after the
// targets have been at another size; a fixed scale draws the shadow map, the scene and the post chain at
// that size and stretches the finished picture over the whole window, in the post chain's last pass with
// bloom on; slow frames measured on the GLFW
// timer lower the scale in automatic mode and fast ones bring it back to full size.
#include <GL/glew.h>
#include <IL/il.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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

constexpr int kWidth = 320;
constexpr int kHeight = 240;

std::vector<unsigned char>& presented() {
  static std::vector<unsigned char> pixels(4 * kWidth * kHeight);
  return pixels;
}

void capturePresented() {
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, presented().data());
}

int widthOf(GLuint texture) {
  GLint width = 0;
  glBindTexture(GL_TEXTURE_2D, texture);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  glBindTexture(GL_TEXTURE_2D, 0);
  return width;
}

class ScaledPictureTest : public testing::Test {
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
    renderer().scene = litScene();
  }

  void SetUp() override {
    config().bloom = true;
    config().shadowSwitch = true;
    renderer().speed = 0.5f;
  }

  void TearDown() override { glfw2::stopInjecting(); }

  static Renderer& renderer() {
    static Renderer r;
    return r;
  }

  // A white quad with a checker board beside it, over a floor that takes the quad's shadow.
  static Scene* litScene() {
    auto* white = keep(new Texture());
    white->makeWhite();
    auto* checker = keep(new Texture());
    checker->makeChecker();
    GLuint whiteName = white->upload(), checkerName = checker->upload();
    auto* scene = keep(new Scene());
    scene->camera = new Camera(new Matrix4(perspectiveDegrees(60, float(kWidth) / kHeight, 0.1f, 100)),
                               new Matrix4(1.0f));
    scene->addLight(new Light{new glm::vec4(0, 3, 2, 1), 0.9f});
    auto add = [&](const char* model, float x, float y, float size, GLuint texture) {
      auto* node = new SceneNode(new Mesh(model, false, false));
      node->colorTexture = texture;
      node->bumpTexture = whiteName;
      node->translate(x, y, -3);
      node->scale(size, size, 1);
      scene->addNode(node, "things");
    };
    add("floor.obj", 0, -1.2f, 1, whiteName);
    add("quad.obj", -0.6f, 0, 1.0f, whiteName);
    add("quad.obj", 0.7f, 0.1f, 1.2f, checkerName);
    createVertexArrays(*scene, *renderer().phongProgram);
    return scene;
  }

  static std::vector<unsigned char> frameAt(ResolutionMode mode, float scale) {
    Config cfg = config();
    cfg.resolutionMode = mode;
    cfg.resolutionScale = scale;
    renderer().resolution = ResolutionScale(cfg);
    renderer().renderFrame();
    return presented();
  }
};

TEST_F(ScaledPictureTest, AtScaleOneThePictureIsTheFullSizeOne) {
  for (bool bloom : {true, false}) {
    config().bloom = bloom;
    const std::vector<unsigned char> full = frameAt(ResolutionMode::full, 1.0f);
    EXPECT_EQ(frameAt(ResolutionMode::fixed, 1.0f), full) << "bloom " << bloom;
    EXPECT_EQ(frameAt(ResolutionMode::automatic, 1.0f), full) << "bloom " << bloom;
    frameAt(ResolutionMode::fixed, 0.5f);
    EXPECT_EQ(frameAt(ResolutionMode::full, 1.0f), full) << "back from half size, bloom " << bloom;
    EXPECT_EQ(widthOf(renderer().sceneColorTex), kWidth);
    EXPECT_EQ(widthOf(renderer().shadowDepthTex), kWidth);
  }
}

// Half size: a quarter of the pixels drawn, stretched over the window. Its picture is the full-size one,
// softer: the same things in the same places, differing mostly along the edges.
TEST_F(ScaledPictureTest, FixedScaleDrawsAtThatSizeAndFillsTheWindow) {
  for (bool bloom : {true, false}) {
    config().bloom = bloom;
    const std::vector<unsigned char> full = frameAt(ResolutionMode::full, 1.0f);
    const long blitsBefore = renderer().upscale().framesDrawn;
    const long finishedOverWindowBefore = renderer().postChain().stretchedFrames;
    const std::vector<unsigned char> half = frameAt(ResolutionMode::fixed, 0.5f);
    // With bloom the chain's last pass stretches the picture; without, a blit does.
    EXPECT_EQ(renderer().upscale().framesDrawn, blitsBefore + (bloom ? 0 : 1));
    EXPECT_EQ(renderer().postChain().stretchedFrames, finishedOverWindowBefore + (bloom ? 1 : 0));
    EXPECT_EQ(renderer().pictureWidth(), kWidth / 2);
    EXPECT_EQ(renderer().pictureHeight(), kHeight / 2);
    for (GLuint texture : {renderer().sceneColorTex, renderer().shadowDepthTex})
      EXPECT_EQ(widthOf(texture), kWidth / 2) << "texture " << texture;
    EXPECT_EQ(widthOf(renderer().copyTexB), 0) << "no finished picture kept apart, bloom " << bloom;
    long difference = 0, lit = 0, litFull = 0, brightness = 0;
    for (size_t i = 0; i < full.size(); i += 4) {
      difference += std::abs(int(full[i]) - int(half[i]));
      brightness += full[i];
      lit += half[i] > 100;
      litFull += full[i] > 100;
    }
    // Softer, not another picture: the pixels differ by a fraction of what they hold.
    EXPECT_LT(difference, brightness / 3) << "bloom " << bloom;
    EXPECT_NEAR(double(lit), double(litFull), litFull * 0.05) << "bloom " << bloom;
    // The window's corners and middle rows come from the picture, not from an unfilled border.
    for (int x : {1, kWidth - 2})
      EXPECT_NEAR(half[4 * (kHeight / 2 * kWidth + x)], full[4 * (kHeight / 2 * kWidth + x)], 24) << x;
    EXPECT_NEAR(half[4 * (1 * kWidth + kWidth / 2)], full[4 * (1 * kWidth + kWidth / 2)], 24);
    EXPECT_NEAR(half[4 * ((kHeight - 2) * kWidth + kWidth / 2)],
                full[4 * ((kHeight - 2) * kWidth + kWidth / 2)], 24);
  }
}

// The chain's last pass drawn over the window magnifies the picture as it finishes it. Its picture must
// be the one a stretch of the finished half-size picture gives, except that the stretch blends pixels
// that were already cut off at full white, so that beside the brightest things it is darker: the glow
// next to a white edge keeps its strength when the finish comes last. Standing still and moving both.
TEST_F(ScaledPictureTest, FinishingOverTheWindowLooksLikeStretchingTheFinishedPicture) {
  Renderer& r = renderer();
  constexpr int kHalfWidth = kWidth / 2, kHalfHeight = kHeight / 2;
  GLuint finished = 0, finishedFbo = 0;
  glGenTextures(1, &finished);
  glBindTexture(GL_TEXTURE_2D, finished);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kHalfWidth, kHalfHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glGenFramebuffersEXT(1, &finishedFbo);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, finishedFbo);
  glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, finished, 0);
  std::vector<unsigned char> finishedPixels(4 * kHalfWidth * kHalfHeight);
  // Whether the finished half-size picture is cut off at white in a texel the stretch blends at (x, y).
  auto blendsWhite = [&](int x, int y) {
    for (int v = std::max(0, (y - 1) / 2); v <= std::min(kHalfHeight - 1, (y + 1) / 2); ++v)
      for (int u = std::max(0, (x - 1) / 2); u <= std::min(kHalfWidth - 1, (x + 1) / 2); ++u)
        for (int c = 0; c < 3; ++c)
          if (finishedPixels[4 * (v * kHalfWidth + u) + c] == 255) return true;
    return false;
  };
  for (float speed : {0.0f, 0.8f}) {
    r.speed = speed;
    EXPECT_TRUE(r.postChain().finishesOverWindow(speed));
    const std::vector<unsigned char> ours = frameAt(ResolutionMode::fixed, 0.5f);
    r.postChain().draw(r.sceneColorTex, speed, finishedFbo);
    glBindTexture(GL_TEXTURE_2D, finished);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, finishedPixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, finishedFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    glBlitFramebuffer(0, 0, kHalfWidth, kHalfHeight, 0, 0, kWidth, kHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    capturePresented();
    const std::vector<unsigned char>& stretched = presented();
    int darkest = 0, brightestElsewhere = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        for (int c = 0; c < 3; ++c) {
          const size_t i = 4 * static_cast<size_t>(y * kWidth + x) + c;
          const int difference = int(ours[i]) - int(stretched[i]);
          darkest = std::min(darkest, difference);
          if (!blendsWhite(x, y)) brightestElsewhere = std::max(brightestElsewhere, difference);
        }
    EXPECT_GE(darkest, -4) << "at speed " << speed;
    EXPECT_LE(brightestElsewhere, 4) << "at speed " << speed;
  }
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  glDeleteFramebuffersEXT(1, &finishedFbo);
  glDeleteTextures(1, &finished);
}

// The frames are made slow or fast through the injected GLFW time, 30 ms or 5 ms apart.
TEST_F(ScaledPictureTest, SlowFramesLowerTheScaleAndFastOnesRaiseItBack) {
  Config cfg = config();
  cfg.resolutionMode = ResolutionMode::automatic;
  cfg.targetFps = 60;
  renderer().resolution = ResolutionScale(cfg);
  double now = 100.0;
  auto run = [&](double step, int frames) {
    for (int i = 0; i < frames; ++i) {
      glfw2::injectTime(now += step);
      renderer().renderFrame();
    }
  };
  run(0.030, 300);
  EXPECT_LT(renderer().pictureWidth(), kWidth) << "30 ms frames against a 60 fps target";
  EXPECT_GE(renderer().pictureWidth(), static_cast<int>(kWidth * ResolutionScale::kMinScale));
  EXPECT_LT(renderer().resolution.scale(), 1.0f);
  run(0.005, 600);
  EXPECT_EQ(renderer().pictureWidth(), kWidth) << "5 ms frames should bring back the full size";
  EXPECT_EQ(presented(), frameAt(ResolutionMode::full, 1.0f));
}

}  // namespace
