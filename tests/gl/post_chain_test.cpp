// Guards the post-processing chain: the glow weighs every pixel's light at full detail and spreads it as
// a reference worked out on the processor does; wireframe frames show outlines only; the bloom spreads
// light and the speed blur smears away from the middle; the chain leaves the state the next frame expects.
#include "render/post_chain.h"

#include <GL/glew.h>
#include <IL/il.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "assets/mesh.h"
#include "assets/texture.h"
#include "platform/config.h"
#include "platform/glfw2/glfw2.h"
#include "render/compiled_shader.h"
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

// What the chain should make of a picture, worked out on the processor with each stored stage rounded
// to 8 bits as the textures store it: every pixel's light kept or not on its own, the kept light averaged
// over 4 x 4 blocks, blurred over the blocks, and magnified back with linear filtering.
struct GlowReference {
  static constexpr int kBlock = 4;
  int cellsX = (kWidth + kBlock - 1) / kBlock;
  int cellsY = (kHeight + kBlock - 1) / kBlock;
  std::vector<float> cells;  // one channel: the pictures below are grey

  static float stored(float v) { return std::round(std::clamp(v, 0.0f, 1.0f) * 255.0f) / 255.0f; }

  static float kept(float grey) {
    const float t = std::clamp((grey - 0.62f) / 0.25f, 0.0f, 1.0f);
    return grey * t * t * (3.0f - 2.0f * t);
  }

  float& cell(std::vector<float>& c, int x, int y) const {
    return c[std::clamp(y, 0, cellsY - 1) * cellsX + std::clamp(x, 0, cellsX - 1)];
  }

  explicit GlowReference(const std::vector<float>& picture) : cells(cellsX * cellsY) {
    for (int cy = 0; cy < cellsY; ++cy)
      for (int cx = 0; cx < cellsX; ++cx) {
        float sum = 0;
        for (int y = 0; y < kBlock; ++y)
          for (int x = 0; x < kBlock; ++x)
            sum += kept(picture[std::min(cy * kBlock + y, kHeight - 1) * kWidth +
                                std::min(cx * kBlock + x, kWidth - 1)]);
        cells[cy * cellsX + cx] = stored(sum / (kBlock * kBlock));
      }
    const float w[5] = {0.0625f, 0.25f, 0.375f, 0.25f, 0.0625f};
    for (bool across : {true, false}) {
      std::vector<float> blurred(cells.size());
      for (int cy = 0; cy < cellsY; ++cy)
        for (int cx = 0; cx < cellsX; ++cx) {
          float sum = 0;
          for (int k = -2; k <= 2; ++k)
            sum += w[k + 2] * cell(cells, cx + (across ? k : 0), cy + (across ? 0 : k));
          blurred[cy * cellsX + cx] = stored(sum);
        }
      cells = blurred;
    }
  }

  // The glow at a pixel: linear filtering between the four nearest cell centres.
  float glowAt(int x, int y) {
    const float u = (x + 0.5f) / kBlock - 0.5f, v = (y + 0.5f) / kBlock - 0.5f;
    const int x0 = static_cast<int>(std::floor(u)), y0 = static_cast<int>(std::floor(v));
    const float fx = u - x0, fy = v - y0;
    return (cell(cells, x0, y0) * (1 - fx) + cell(cells, x0 + 1, y0) * fx) * (1 - fy) +
           (cell(cells, x0, y0 + 1) * (1 - fx) + cell(cells, x0 + 1, y0 + 1) * fx) * fy;
  }
};

// The glow used to be worked out from 4 x 4 block averages, so a bright detail smaller than a block lost
// its glow: a one-pixel point averaged below the threshold. Each pixel must be weighed on its own, on black
// and on a grey that stays below the threshold, and the glow spread as the full-detail reference spreads it.
TEST_F(PostChainTest, OnePixelPointGlowsAsAFullDetailBrightPassWould) {
  Renderer& r = renderer();
  config().wireframe = false;
  r.speed = 0;
  const struct {
    float background;
    int x, y;
  } cases[] = {{0.0f, 101, 83}, {0.5f, 64, 130}};
  for (const auto& c : cases) {
    std::vector<float> picture(kWidth * kHeight, c.background);
    picture[c.y * kWidth + c.x] = 1.0f;
    std::vector<unsigned char> rgba(4 * picture.size());
    for (size_t i = 0; i < picture.size(); ++i)
      for (int ch = 0; ch < 4; ++ch)
        rgba[4 * i + ch] = static_cast<unsigned char>(std::lround(picture[i] * 255));
    glBindTexture(GL_TEXTURE_2D, r.sceneColorTex);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    r.postChain().draw(r.sceneColorTex, r.speed, 0);
    const std::vector<unsigned char> ours = readWindow();

    GlowReference reference(picture);
    int worst = 0;
    double ourGlow = 0, expectedGlow = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const float base = GlowReference::stored(picture[y * kWidth + x]);
        const float expected = GlowReference::stored(base + reference.glowAt(x, y) * 1.1f);
        const int got = ours[4 * (y * kWidth + x)];
        worst = std::max(worst, std::abs(got - static_cast<int>(std::lround(expected * 255))));
        ourGlow += got - std::lround(base * 255);
        expectedGlow += (expected - base) * 255;
      }
    EXPECT_LE(worst, 2) << "on background " << c.background;
    EXPECT_GT(expectedGlow, 150) << "the reference itself should glow";
    EXPECT_NEAR(ourGlow, expectedGlow, expectedGlow * 0.2) << "on background " << c.background;
  }
}

// In wireframe mode the quads are drawn as outlines; each target must start cleared, so that a filled
// frame before leaves nothing behind.
TEST_F(PostChainTest, OnlyOutlinesInWireframeMode) {
  Renderer& r = renderer();
  r.scene = brightScene();
  config().shadowSwitch = false;
  config().bloom = true;
  r.speed = 0.4f;
  r.renderFrame();  // filled
  config().wireframe = true;
  glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  r.renderFrame();
  std::vector<unsigned char> ours = presented();
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  config().wireframe = false;
  size_t lit = 0;
  for (size_t i = 0; i < ours.size(); i += 4) lit += ours[i] > 0;
  EXPECT_GT(lit, 0u) << "the outlines should show";
  EXPECT_LT(lit, ours.size() / 4 / 16) << "only outlines, not filled quads";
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

// The speed blur as one full-size pass: the pixel's own colour and three reads along the line towards the
// centre, a quarter each, plus the glow. The chain draws the same in two steps, the three reads at half size.
const char* const kOnePassSpeedBlur = R"(#version 150 core
uniform sampler2D tex;
uniform sampler2D tex2;
uniform float speed;
in vec2 v_texcoords;
out vec4 out_color;
void main() {
  vec2 reach = (vec2(0.5) - v_texcoords) * clamp(speed, 0.0, 1.5) * 0.045;
  vec3 sum = texelFetch(tex, ivec2(gl_FragCoord.xy), 0).rgb;
  for (int i = 1; i < 4; ++i) sum += textureLod(tex, v_texcoords + reach * (float(i) / 3.0), 0.0).rgb;
  vec2 pixel = v_texcoords * vec2(textureSize(tex, 0));
  vec3 glow = texture(tex2, pixel / (4.0 * vec2(textureSize(tex2, 0)))).rgb;
  out_color = vec4(sum / 4.0 + glow * 1.1, 1.0);
})";

// Draws the one-pass speed blur of `picture` and `glow` into the window.
std::vector<unsigned char> onePassSpeedBlur(const Renderer& r, GLuint picture, GLuint glow, float speed) {
  static GLuint program = 0;
  if (!program) {
    program = glCreateProgram();
    glAttachShader(program, r.radialBlurProgram->vertexShader);
    glAttachShader(program, compiledShader(GL_FRAGMENT_SHADER, kOnePassSpeedBlur));
    glBindFragDataLocation(program, 0, "out_color");
    glLinkProgram(program);
  }
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  glDrawBuffer(GL_BACK);
  glDisable(GL_DEPTH_TEST);
  glUseProgram(program);
  glBindVertexArray(r.quadVao);
  for (GLuint texture : {picture, glow}) {
    glActiveTexture(GL_TEXTURE0 + texture);
    glBindTexture(GL_TEXTURE_2D, texture);
  }
  glActiveTexture(GL_TEXTURE0);
  glUniform1i(glGetUniformLocation(program, "tex"), static_cast<GLint>(picture));
  glUniform1i(glGetUniformLocation(program, "tex2"), static_cast<GLint>(glow));
  glUniform1f(glGetUniformLocation(program, "speed"), speed);
  glDrawArrays(GL_TRIANGLES, 0, 6);
  glBindVertexArray(0);
  glUseProgram(0);
  glEnable(GL_DEPTH_TEST);
  return readWindow();
}

// How far the speed blur reads from pixel (x, y) towards the centre, in pixels.
float reachInPixels(int x, int y, float speed) {
  return std::hypot(kWidth / 2.0f - (x + 0.5f), kHeight / 2.0f - (y + 0.5f)) * speed * 0.045f;
}

// The speed blur's streaks are drawn at half size and added onto each pixel at full size. On a picture of
// hard edges, the worst case for the smaller picture, with a patch bright enough to glow: where the reach
// is long the result must stay close to the one-pass blur, the same brightness overall and no pixel far
// off; where it is under a pixel, it must be the sharp picture the chain shows standing still. And the two
// steps must have run whenever the scooter moves, not when it stands.
TEST_F(PostChainTest, SpeedStreaksAtHalfSizeLookLikeTheOnePassBlur) {
  Renderer& r = renderer();
  config().wireframe = false;
  std::vector<unsigned char> rgba(4 * kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const bool brightPatch = std::abs(x - 180) < 12 && std::abs(y - 60) < 12;
      const float grey = brightPatch ? 0.75f : ((x / 16 + y / 16) % 2 ? 0.5f : 0.2f) + 0.1f * x / kWidth;
      for (int c = 0; c < 4; ++c) rgba[4 * (y * kWidth + x) + c] = static_cast<unsigned char>(grey * 255);
    }
  glBindTexture(GL_TEXTURE_2D, r.sceneColorTex);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  r.postChain().draw(r.sceneColorTex, 0, 0);
  const std::vector<unsigned char> still = readWindow();
  for (float speed : {0.0f, 0.8f, 1.5f}) {
    const long before = r.postChain().halfSizeStreakFrames;
    r.postChain().draw(r.sceneColorTex, speed, 0);
    EXPECT_EQ(r.postChain().halfSizeStreakFrames - before, speed > 0.0f ? 1 : 0) << "at speed " << speed;
    const std::vector<unsigned char> ours = readWindow();
    const std::vector<unsigned char> onePass =
        onePassSpeedBlur(r, r.sceneColorTex, r.postChain().glowTex[0], speed);
    long streaked = 0, sum = 0, signedSum = 0;
    int worst = 0, worstSharp = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const size_t i = 4 * static_cast<size_t>(y * kWidth + x);  // grey: one channel tells
        const float reach = reachInPixels(x, y, speed);
        if (reach <= 1.0f) worstSharp = std::max(worstSharp, std::abs(ours[i] - still[i]));
        if (reach < 4.0f) continue;
        const int difference = ours[i] - onePass[i];
        ++streaked;
        sum += std::abs(difference);
        signedSum += difference;
        worst = std::max(worst, std::abs(difference));
      }
    EXPECT_LE(worstSharp, 2) << "the short reach near the centre blurred at speed " << speed;
    if (streaked == 0) continue;
    EXPECT_LT(static_cast<double>(sum) / streaked, 3.0) << "at speed " << speed;
    EXPECT_LT(std::abs(static_cast<double>(signedSum)) / streaked, 0.3)
        << "brighter or darker at speed " << speed;
    EXPECT_LT(worst, 40) << "at speed " << speed;
  }
}

// Shader files of the chain without the builds that finish a smaller picture over the window: the chain
// says it cannot, and the renderer stretches the finished picture afterwards instead.
TEST_F(PostChainTest, FilesWithoutTheStretchedBuildsAreNotAskedForThem) {
  auto* plain = keep(new ShaderProgram(std::string(HQ_FIXTURE_DIR) + "/shader/valid"));
  glBindFragDataLocation(plain->program, 0, "out_color");
  plain->link();
  PostChain chain;
  chain.create({plain, plain, plain, plain, plain, renderer().quadVao}, kWidth / 2, kHeight / 2);
  EXPECT_FALSE(chain.finishesOverWindow(0.0f));
  EXPECT_FALSE(chain.finishesOverWindow(0.8f));
  EXPECT_TRUE(renderer().postChain().finishesOverWindow(0.0f)) << "the game's own files have them";
  EXPECT_TRUE(renderer().postChain().finishesOverWindow(0.8f));
}

TEST_F(PostChainTest, LeavesTheStateTheNextFrameExpects) {
  Renderer& r = renderer();
  r.scene = brightScene();
  config().bloom = true;
  r.renderFrame();
  GLint framebuffer = -1, unit = 0, bound = -1;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
  glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(framebuffer, 0);
  EXPECT_EQ(unit, GL_TEXTURE0);
  EXPECT_EQ(bound, 0);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
}

}  // namespace
