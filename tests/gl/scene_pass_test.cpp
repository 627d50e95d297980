// Guards the lit scene pass with the real phong program: geometry lands where the camera puts it, lit
// and textured; the light uniforms follow the scene's lights; the window is left cleared with no nodes;
// the post chain still shows the picture; the filter switches reach the textures; and a shadow falls
// where an occluder stands between the light camera and the floor.
#include <GL/glew.h>
#include <IL/il.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "assets/mesh.h"
#include "assets/texture.h"
#include "platform/config.h"
#include "platform/glfw2/glfw2.h"
#include "reference/plain_frame.h"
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

using Pixel = std::array<int, 3>;

struct World {
  Renderer renderer;
  ShaderProgram* phong = nullptr;
  GLuint white = 0;
  GLuint checker = 0;
};

World& world() {
  static World w;
  return w;
}

GLuint uploaded(void (Texture::*fill)()) {
  auto* texture = keep(new Texture());
  (texture->*fill)();
  return texture->upload();
}

// A `size` x `size` texture of the given RGBA texels, one level.
GLuint squareTexture(int size, const std::vector<unsigned char>& texels) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  return texture;
}

// A checker of its own. Filters are the texture's state, set again by each node drawn with it: a texture
// shared by a lit and a self-lit node would keep the last node's filters for the reference frame.
GLuint ownChecker() {
  Texture texture;
  texture.makeChecker();
  return texture.upload();
}

// The shipped lit-scene program with every `from` in its fragment shader replaced by `to`, built from a
// folder of its own named `name`.
ShaderProgram* phongEdited(const std::string& name, const std::string& from, const std::string& to) {
  const std::string folder = testing::TempDir() + name + "/";
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file("../Harrowquill2/shader/phong.vert", folder + "phong.vert",
                             std::filesystem::copy_options::overwrite_existing);
  std::ifstream shipped("../Harrowquill2/shader/phong.frag");
  std::string fragment((std::istreambuf_iterator<char>(shipped)), std::istreambuf_iterator<char>());
  for (size_t at = 0; (at = fragment.find(from, at)) != std::string::npos; at += to.size())
    fragment.replace(at, from.size(), to);
  std::ofstream(folder + "phong.frag") << fragment;
  auto* phong = keep(new ShaderProgram(folder + "phong"));
  glBindFragDataLocation(phong->program, 0, "out_color");
  phong->link();
  return phong;
}

// The shipped lit-scene program with every mention of `macro` renamed: a shader file without that build.
ShaderProgram* phongWithout(const std::string& macro) {
  return phongEdited("without_" + macro, macro, "NO_BUILD_OF_THAT_NAME");
}

class ScenePassTest : public testing::Test {
 public:
  static void SetUpTestSuite() {
    World& w = world();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(w.renderer.init(kWidth, kHeight));
    w.phong = new ShaderProgram("../Harrowquill2/shader/phong");
    glBindFragDataLocation(w.phong->program, 0, "out_color");
    w.phong->link();
    std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_EQ(printed.find("Shader"), std::string::npos) << printed;
    w.renderer.phongProgram = w.phong;
    ilInit();
    w.white = uploaded(&Texture::makeWhite);
    w.checker = uploaded(&Texture::makeChecker);
    config().modelFolder = std::string(HQ_FIXTURE_DIR) + "/render/";
    glfw2::setBeforeSwap(&ScenePassTest::capturePresented);
  }

  void SetUp() override {
    Config& cfg = config();
    cfg.bloom = false;
    cfg.shadowSwitch = false;
    cfg.transparency = true;
    cfg.mipmapMode = 2;
    cfg.magFilterSwitch = false;
  }

  // A scene seen from the origin looking down -z, with one light at the camera.
  Scene* newScene() {
    auto* scene = keep(new Scene());  // with it, every node, mesh, light and camera added to it
    scene->camera = new Camera(new Matrix4(perspectiveDegrees(60, float(kWidth) / kHeight, 0.1f, 100)),
                               new Matrix4(1.0f));
    scene->addLight(new Light{new glm::vec4(0, 0, 2, 1), 0.9f});
    return scene;
  }

  SceneNode* addQuad(Scene& scene, float x, float y, float z, float size, GLuint texture) {
    auto* node = new SceneNode(new Mesh("quad.obj", false, false));
    node->colorTexture = texture;
    node->bumpTexture = world().white;
    node->translate(x, y, z);
    node->scale(size, size, 1);
    scene.addNode(node, "things");
    return node;
  }

  void draw(Scene& scene) {
    createVertexArrays(scene, *world().phong);
    world().renderer.scene = &scene;
    world().renderer.renderFrame();
  }

  // What the last frame presented, read from the back buffer just before its swap.
  static Pixel pixelAt(int x, int y) {
    const unsigned char* rgba = &presented()[4 * static_cast<size_t>(y * kWidth + x)];
    return {rgba[0], rgba[1], rgba[2]};
  }

  static std::vector<unsigned char>& presented() {
    static std::vector<unsigned char> pixels(4 * kWidth * kHeight);
    return pixels;
  }

  static void capturePresented() {
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, presented().data());
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, static_cast<GLuint>(framebuffer));
  }

  static int brightness(const Pixel& p) { return p[0] + p[1] + p[2]; }

  // What the window holds now, without a swap.
  static std::vector<unsigned char> windowNow() {
    capturePresented();
    return presented();
  }
};

TEST_F(ScenePassTest, LitQuadShowsWhereTheCameraPutsIt) {
  Scene* scene = newScene();
  addQuad(*scene, 0, 0, -3, 1.5f, world().white);
  draw(*scene);
  Pixel centre = pixelAt(kWidth / 2, kHeight / 2);
  EXPECT_GT(brightness(centre), 3 * 150) << "the lit white quad should be bright in the middle";
  EXPECT_EQ(brightness(pixelAt(5, 5)), 0) << "outside the quad the window is cleared to black";
  EXPECT_EQ(brightness(pixelAt(kWidth - 5, kHeight - 5)), 0);
}

TEST_F(ScenePassTest, QuadOffToTheRightDrawsOnTheRight) {
  Scene* scene = newScene();
  addQuad(*scene, 1.0f, 0, -3, 0.8f, world().white);
  draw(*scene);
  EXPECT_GT(brightness(pixelAt(kWidth * 3 / 4, kHeight / 2)), 200);
  EXPECT_EQ(brightness(pixelAt(kWidth / 4, kHeight / 2)), 0);
}

TEST_F(ScenePassTest, CheckerTextureShowsBothColours) {
  Scene* scene = newScene();
  addQuad(*scene, 0, 0, -2, 2.0f, world().checker);
  draw(*scene);
  // Across the middle row the squares alternate: the darkest and brightest pixels lie far apart.
  int darkest = 3 * 255, brightest = 0;
  for (int x = kWidth / 2 - 40; x < kWidth / 2 + 40; ++x) {
    int b = brightness(pixelAt(x, kHeight / 2));
    darkest = std::min(darkest, b);
    brightest = std::max(brightest, b);
  }
  EXPECT_GT(brightest - darkest, 300);
}

TEST_F(ScenePassTest, LightUniformsFollowTheScenesLights) {
  Scene* scene = newScene();
  scene->addLight(new Light{new glm::vec4(1, 2, 3, 1), 0.5f});
  scene->addLight(new Light{new glm::vec4(4, 5, 6, 1), 0.25f});
  // A real bump image, so that the fully lit build draws the quad and holds the uniforms read back (with
  // shadows off, its build without the shadow read); it is built for the scene's three lights.
  addQuad(*scene, 0, 0, -3, 1, world().white)->bumpTexture = world().checker;
  const ShaderVariant& lit = world().renderer.litUnshadowedVariant();
  const long litBefore = lit.nodesDrawn;
  draw(*scene);
  ASSERT_EQ(lit.nodesDrawn, litBefore + 1);
  EXPECT_EQ(lit.lightCount(), 3);
  GLuint program = lit.program();
  float third[3] = {}, intensity = 0, first = 0;
  glGetUniformfv(program, glGetUniformLocation(program, "in_lightpos[2]"), third);
  glGetUniformfv(program, glGetUniformLocation(program, "in_lightintensity[2]"), &intensity);
  glGetUniformfv(program, glGetUniformLocation(program, "in_lightintensity"), &first);
  EXPECT_EQ(third[0], 4.0f);
  EXPECT_EQ(third[2], 6.0f);
  EXPECT_EQ(intensity, 0.25f);
  EXPECT_EQ(first, 0.9f);
}

TEST_F(ScenePassTest, EmptyNodeListGivesAClearedFrame) {
  Scene* scene = newScene();
  draw(*scene);
  EXPECT_EQ(brightness(pixelAt(kWidth / 2, kHeight / 2)), 0);
}

TEST_F(ScenePassTest, PostChainStillShowsThePicture) {
  config().bloom = true;
  Scene* scene = newScene();
  addQuad(*scene, 0, 0, -3, 1.5f, world().white);
  draw(*scene);
  EXPECT_GT(brightness(pixelAt(kWidth / 2, kHeight / 2)), 3 * 150);
  EXPECT_LT(brightness(pixelAt(5, 5)), 30);
  GLint framebuffer = -1, activeUnit = 0, bound = -1;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
  glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(framebuffer, 0);
  EXPECT_EQ(activeUnit, GL_TEXTURE0);
  EXPECT_EQ(bound, 0);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
}

// The filter switches reach the colour textures. Without mipmaps, a lit node's colour texture drawn
// smaller than itself takes the nearest texel, the fast read, and a self-lit one (the sky's stars) stays
// blended. Bump maps follow the mipmapping switch but always take the nearest texel of a level. An image
// bound as both is read as colour.
TEST_F(ScenePassTest, FilterSwitchesReachTheTextures) {
  struct Filters {
    GLint min;
    GLint mag;
  };
  auto filtersOf = [](GLuint texture) {
    Filters f{};
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &f.min);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &f.mag);
    glBindTexture(GL_TEXTURE_2D, 0);
    return f;
  };
  const struct {
    int mipmapMode;
    bool nearest;
    Filters colour;
    Filters selfLitColour;
    Filters bump;
  } cases[] = {{1,
                false,
                {GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR},
                {GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR},
                {GL_NEAREST_MIPMAP_LINEAR, GL_NEAREST}},
               {2, true, {GL_NEAREST, GL_NEAREST}, {GL_LINEAR, GL_NEAREST}, {GL_NEAREST, GL_NEAREST}},
               {2, false, {GL_NEAREST, GL_LINEAR}, {GL_LINEAR, GL_LINEAR}, {GL_NEAREST, GL_NEAREST}},
               {3,
                false,
                {GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR},
                {GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR},
                {GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST}}};
  const GLuint bump = squareTexture(4, std::vector<unsigned char>(4 * 4 * 4, 200));
  const GLuint both = squareTexture(4, std::vector<unsigned char>(4 * 4 * 4, 100));
  const GLuint sky = ownChecker();
  for (const auto& c : cases) {
    config().mipmapMode = c.mipmapMode;
    config().magFilterSwitch = c.nearest;
    Scene* scene = newScene();
    addQuad(*scene, -0.5f, 0, -3, 1, world().checker)->bumpTexture = bump;
    addQuad(*scene, 0.5f, 0, -3, 1, both)->bumpTexture = both;
    SceneNode* selfLit = addQuad(*scene, 0, 0, -6, 8, sky);
    selfLit->diffuse = 0.0f;
    selfLit->specular = 0.0f;
    draw(*scene);
    const Filters colour = filtersOf(world().checker), bumped = filtersOf(bump), asBoth = filtersOf(both),
                  selfLitColour = filtersOf(sky);
    EXPECT_EQ(colour.min, c.colour.min) << "mode " << c.mipmapMode;
    EXPECT_EQ(colour.mag, c.colour.mag) << "mode " << c.mipmapMode;
    EXPECT_EQ(selfLitColour.min, c.selfLitColour.min) << "mode " << c.mipmapMode;
    EXPECT_EQ(selfLitColour.mag, c.selfLitColour.mag) << "mode " << c.mipmapMode;
    EXPECT_EQ(bumped.min, c.bump.min) << "mode " << c.mipmapMode;
    EXPECT_EQ(bumped.mag, c.bump.mag) << "mode " << c.mipmapMode;
    EXPECT_EQ(asBoth.min, c.colour.min) << "mode " << c.mipmapMode;
    EXPECT_EQ(asBoth.mag, c.colour.mag) << "mode " << c.mipmapMode;
  }
}

// A floor seen from straight above, from (4, 12, 1), with a 2 x 2 board flat at height 3 between it and the
// light camera, which hangs at (0, 10, 1) looking almost straight down; the scene's light right above.
Scene* boardOverFloor(ScenePassTest& test, float boardX) {
  Scene* scene = test.newScene();
  scene->camera->translate(4, 12, 1);
  scene->camera->rotate(90, 1, 0, 0);  // looking straight down, world -z up on the screen
  *scene->lights[0]->position = glm::vec4(0, 30, 1, 1);
  auto* floor = new SceneNode(new Mesh("floor.obj", false, false));
  floor->colorTexture = floor->bumpTexture = world().white;
  floor->translate(0, -2, 0);
  scene->addNode(floor, "floor");
  auto* board = new SceneNode(new Mesh("quad.obj", false, false));
  board->colorTexture = board->bumpTexture = world().white;
  board->translate(boardX, 3, 0);
  board->rotate(-90, 1, 0, 0);
  board->scale(2, 2, 1);
  scene->addNode(board, "board");
  createVertexArrays(*scene, *world().phong);
  return scene;
}

// Self-lit nodes (no diffuse, no specular light) are drawn with a build of the lit-scene program without
// its lighting: the picture must be the one the full program gives, byte for byte, with shadows and glow.
TEST_F(ScenePassTest, SelfLitBuildDrawsWhatTheFullProgramDraws) {
  config().shadowSwitch = true;
  config().bloom = true;
  Scene* scene = newScene();
  SceneNode* sky = addQuad(*scene, -0.6f, 0, -3, 1.4f, world().checker);
  sky->ambient = 1.0f;
  sky->diffuse = 0.0f;
  sky->specular = 0.0f;
  addQuad(*scene, 0.8f, 0.2f, -2.5f, 1.2f, world().white);
  const long selfLitBefore = world().renderer.selfLitVariant().nodesDrawn;
  draw(*scene);
  std::vector<unsigned char> ours = presented();
  EXPECT_EQ(world().renderer.selfLitVariant().nodesDrawn, selfLitBefore + 1)
      << "the self-lit build was not used";
  drawPlainFrame(world().renderer, Backs::leftOutAsTheRendererDoes);
  EXPECT_EQ(ours, windowNow());
  EXPECT_GT(brightness(pixelAt(kWidth / 4, kHeight / 2)) + brightness(pixelAt(kWidth / 4 + 8, kHeight / 2)),
            200)
      << "the self-lit checker should show";
}

// Lit nodes whose bump image reads as "no bump map" everywhere are drawn with a build of the lit-scene
// program without bump mapping: only those, and byte for byte as the full program draws them. Guards
// against taking the build for a bump image that is almost white but still bends the light.
TEST_F(ScenePassTest, UnbumpedBuildDrawsWhatTheFullProgramDraws) {
  auto uniform = [](unsigned char grey) {
    return squareTexture(4, std::vector<unsigned char>(4 * 4 * 4, grey));
  };
  const struct {
    const char* name;
    GLuint bump;
    bool unbumped;
  } cases[] = {{"white", world().white, true},
               {"grey 250, above the shader's threshold", uniform(250), true},
               {"grey 249, below it", uniform(249), false},
               {"checker", world().checker, false}};
  for (const auto& c : cases) {
    Scene* scene = newScene();
    addQuad(*scene, 0, 0, -3, 1.5f, world().checker)->bumpTexture = c.bump;
    // With shadows off, the build without the shadow read.
    const long before = world().renderer.unbumpedUnshadowedVariant().nodesDrawn;
    draw(*scene);
    std::vector<unsigned char> ours = presented();
    EXPECT_EQ(world().renderer.unbumpedUnshadowedVariant().nodesDrawn - before, c.unbumped ? 1 : 0) << c.name;
    drawPlainFrame(world().renderer, Backs::leftOutAsTheRendererDoes);
    EXPECT_EQ(ours, windowNow()) << c.name;
  }
}

// The bump map's tangent frame comes from the gradients of u and v that the vertex arrays carry. A normal
// map leaning towards +u must light a quad whose u grows towards a grazing light, and leave dark the same
// quad with u mirrored; without the frame both would look alike.
TEST_F(ScenePassTest, BumpMapLeansTheWayTheTextureCoordinatesGrow) {
  std::vector<unsigned char> texels;
  for (int i = 0; i < 16; ++i) texels.insert(texels.end(), {204, 128, 230, 255});  // (0.6, 0, 0.8)
  const GLuint leaning = squareTexture(4, texels);
  auto brightnessWith = [&](bool mirrored) {
    Scene* scene = newScene();
    *scene->lights[0]->position = glm::vec4(4, 0, -2.9f, 1);  // to the right, grazing the quad
    SceneNode* quad = addQuad(*scene, 0, 0, -3, 1.5f, world().white);
    quad->bumpTexture = leaning;
    std::vector<float>& uv = quad->mesh->texCoords;
    if (mirrored)
      for (size_t u = 0; u < uv.size(); u += 2) uv[u] = 1.0f - uv[u];
    draw(*scene);
    return brightness(pixelAt(kWidth / 2, kHeight / 2));
  };
  const int towards = brightnessWith(false);
  const int away = brightnessWith(true);
  EXPECT_GT(towards, away + 100) << "u growing towards the light " << towards << ", away from it " << away;
}

// The backs of a closed model are left out only where the eye cannot see them. From inside a room, a
// closed cube far from the eye on every side, only backs show: they must all be drawn; so too just outside
// it, where the near plane cuts its wall open. From further out the backs are left out and the picture is
// the same, also where the placement mirrors the room and its outward faces turn clockwise on the screen.
TEST_F(ScenePassTest, BacksOfAClosedModelAreLeftOutOnlyFromOutside) {
  const struct {
    const char* where;
    float roomZ;
    bool culled;
    float mirror = 1.0f;  // -1: the room mirrored left to right
  } cases[] = {{"inside the room", 0.0f, false},
               {"just outside, the near plane cutting the wall open", -5.05f, false},
               {"outside, the room ahead", -30.0f, true},
               {"outside, the room ahead mirrored", -30.0f, true, -1.0f}};
  for (const auto& c : cases) {
    Scene* scene = newScene();
    auto* room = new SceneNode(new Mesh("room.obj", false, false));
    room->colorTexture = world().checker;
    room->bumpTexture = world().white;
    room->translate(0, 0, c.roomZ);
    room->scale(5 * c.mirror, 5, 5);
    scene->addNode(room, "things");
    const long culledBefore = world().renderer.faceCulling().nodesCulled;
    draw(*scene);
    std::vector<unsigned char> ours = presented();
    EXPECT_EQ(world().renderer.faceCulling().nodesCulled - culledBefore, c.culled ? 1 : 0) << c.where;
    EXPECT_GT(brightness(pixelAt(kWidth / 2, kHeight / 2)), 0) << c.where << ": the room shows";
    drawPlainFrame(world().renderer, Backs::drawn);
    EXPECT_EQ(ours, windowNow()) << c.where;
  }
}

// Every build of the lit-scene program knows the scene's number of lights: its picture must be the one
// the full program draws from the count in its uniform, byte for byte, lit and unbumped alike, for one
// light and for several.
TEST_F(ScenePassTest, BuildsForTheLightCountDrawWhatTheFullProgramDraws) {
  // Without shadows: the plain shadow pass differs from ours under a real bump image, a gap of its own.
  config().shadowSwitch = false;
  for (int lights : {1, 2, 3, 8}) {
    Scene* scene = newScene();
    for (int i = 1; i < lights; ++i)
      scene->addLight(new Light{new glm::vec4(-3.0f + i, 1.0f, 1.0f, 1.0f), 0.6f / static_cast<float>(i)});
    addQuad(*scene, -0.6f, 0, -3, 1.2f, world().checker)->bumpTexture = world().checker;
    addQuad(*scene, 0.7f, 0.1f, -2.5f, 1.0f, world().checker);  // white bump image: the unbumped build
    // With shadows off, both builds without the shadow read.
    const ShaderVariant& lit = world().renderer.litUnshadowedVariant();
    const ShaderVariant& unbumped = world().renderer.unbumpedUnshadowedVariant();
    const long litBefore = lit.nodesDrawn;
    const long unbumpedBefore = unbumped.nodesDrawn;
    draw(*scene);
    std::vector<unsigned char> ours = presented();
    EXPECT_EQ(lit.nodesDrawn, litBefore + 1) << lights << " lights";
    EXPECT_EQ(unbumped.nodesDrawn, unbumpedBefore + 1) << lights << " lights";
    EXPECT_EQ(lit.lightCount(), lights);
    drawPlainFrame(world().renderer, Backs::leftOutAsTheRendererDoes);
    EXPECT_EQ(ours, windowNow()) << lights << " lights";
  }
}

// An 8 x 8 texture, solid orange in its five left columns, then less and less opaque: 192, 64, 0.
GLuint seeThroughTexture() {
  std::vector<unsigned char> texels;
  const unsigned char alphaOfColumn[8] = {255, 255, 255, 255, 255, 192, 64, 0};
  for (int y = 0; y < 8; ++y)
    for (unsigned char alpha : alphaOfColumn) texels.insert(texels.end(), {255, 120, 0, alpha});
  return squareTexture(8, texels);
}

// The fragments that passed the depth test while `draw` ran.
template <typename Draw>
GLuint samplesPassed(Draw draw) {
  GLuint query = 0, samples = 0;
  glGenQueries(1, &query);
  glBeginQuery(GL_SAMPLES_PASSED, query);
  draw();
  glEndQuery(GL_SAMPLES_PASSED);
  glGetQueryObjectuiv(query, GL_QUERY_RESULT, &samples);
  glDeleteQueries(1, &query);
  return samples;
}

// Two lit quads, and in front a self-lit see-through one, as the explosion stands in front of the course;
// each quad behind covers the whole of the one in front. A small white quad at the very depth of the
// see-through one, over its clear side, is drawn before it: the earlier wins such a tie.
Scene* seeThroughInFront(ScenePassTest& test) {
  Scene* scene = test.newScene();
  test.addQuad(*scene, 0, 0, -4, 3, world().checker)->bumpTexture = world().checker;
  test.addQuad(*scene, 0, 0, -3.5f, 2.4f, world().checker);
  test.addQuad(*scene, 0.5f, 0, -2.5f, 0.3f, world().white);
  SceneNode* front = test.addQuad(*scene, 0, 0, -2.5f, 1.5f, seeThroughTexture());
  front->ambient = 1.0f;
  front->diffuse = 0.0f;
  front->specular = 0.0f;
  return scene;
}

// A see-through node first lays down the depth of its solid texels, so that the scene behind them is not
// lit only to be painted over. The picture must be the plain one byte for byte, over solid, part
// transparent and clear texels alike; and the two quads behind must shade one fragment less for each
// pixel of solid texels, each of them.
TEST_F(ScenePassTest, SolidTexelsOfASeeThroughNodeHideWhatIsBehindBeforeItIsLit) {
  Scene* scene = seeThroughInFront(*this);
  createVertexArrays(*scene, *world().phong);
  world().renderer.scene = scene;
  const long laidBefore = world().renderer.solidTexelsVariant().nodesDrawn;
  const GLuint ours = samplesPassed([] { world().renderer.renderFrame(); });
  const std::vector<unsigned char> picture = presented();
  EXPECT_EQ(world().renderer.solidTexelsVariant().nodesDrawn, laidBefore + 1) << "no depth laid down";
  const GLuint plain =
      samplesPassed([] { drawPlainFrame(world().renderer, Backs::leftOutAsTheRendererDoes); });
  EXPECT_EQ(picture, windowNow());

  // The solid texels show their own colour unmixed; pixels of part transparent texels show a mixture.
  int solidPixels = 0, mixedPixels = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const Pixel p = pixelAt(x, y);
      solidPixels += p == Pixel{255, 120, 0};
      mixedPixels += p[0] > 100 && p[1] != 120 && p[2] != 0;
    }
  }
  ASSERT_GT(solidPixels, 2000) << "the solid texels show";
  ASSERT_GT(mixedPixels, 500) << "the part transparent texels show what lies behind";
  // Each quad behind passes one fragment less per solid pixel; laying the depth down passes one more.
  EXPECT_NEAR(static_cast<double>(plain) - ours, solidPixels, solidPixels / 50.0)
      << "plain " << plain << " fragments, ours " << ours;
}

// A self-lit opaque backdrop listed first, as the sky box is, is drawn after the opaque nodes that
// follow it and before the next see-through one: the picture must be the plain one byte for byte (the
// see-through quad over its clear side shows the backdrop), and the backdrop no longer passes a fragment
// where the lit quad in front of it stands.
TEST_F(ScenePassTest, TheBackdropIsDrawnAfterTheOpaqueNodesInFrontOfIt) {
  const auto addBackdrop = [this](Scene& scene) {
    SceneNode* backdrop = addQuad(scene, 0, 0, -10, 30, ownChecker());
    backdrop->ambient = 0.9f;
    backdrop->diffuse = 0.0f;
    backdrop->specular = 0.0f;
  };
  Scene* scene = newScene();
  addBackdrop(*scene);
  addQuad(*scene, 0, 0, -4, 1, world().checker);
  SceneNode* seeThrough = addQuad(*scene, 1.8f, 0, -3, 0.5f, seeThroughTexture());
  seeThrough->ambient = 1.0f;
  seeThrough->diffuse = 0.0f;
  seeThrough->specular = 0.0f;
  createVertexArrays(*scene, *world().phong);
  Scene* litQuadAlone = newScene();
  addQuad(*litQuadAlone, 0, 0, -4, 1, world().checker);
  createVertexArrays(*litQuadAlone, *world().phong);

  world().renderer.scene = litQuadAlone;
  const GLuint litQuadPixels = samplesPassed([] { world().renderer.renderFrame(); });
  world().renderer.scene = scene;
  const long heldBefore = world().renderer.backdropLast().nodesHeldBack;
  const GLuint ours = samplesPassed([] { world().renderer.renderFrame(); });
  const std::vector<unsigned char> picture = presented();
  EXPECT_EQ(world().renderer.backdropLast().nodesHeldBack, heldBefore + 1) << "the backdrop kept its place";
  const GLuint plain =
      samplesPassed([] { drawPlainFrame(world().renderer, Backs::leftOutAsTheRendererDoes); });
  EXPECT_EQ(picture, windowNow());
  ASSERT_GT(litQuadPixels, 1000u);
  EXPECT_NEAR(static_cast<double>(plain) - ours, litQuadPixels, litQuadPixels / 50.0)
      << "plain " << plain << " fragments, ours " << ours;
}

// The camera, the light camera and the lights go to each program once a frame, with its first node:
// three lit quads share one build and a self-lit one has another. A second frame from a camera moved
// and turned must still be drawn from there, byte for byte as the plain way draws it.
TEST_F(ScenePassTest, FrameUniformsReachEachProgramOnceAFrame) {
  config().shadowSwitch = true;
  Scene* scene = newScene();
  addQuad(*scene, 0, 0, -6, 3, world().checker);
  addQuad(*scene, -1, 0, -4, 1, world().checker);
  addQuad(*scene, 1, 0, -4, 1, world().checker);
  SceneNode* selfLit = addQuad(*scene, 0, 1, -3, 0.5f, ownChecker());
  selfLit->diffuse = 0.0f;
  selfLit->specular = 0.0f;
  createVertexArrays(*scene, *world().phong);
  world().renderer.scene = scene;
  for (int frame = 0; frame < 2; ++frame) {
    if (frame == 1) {
      *scene->camera->matrix =
          glm::rotate(glm::translate(Matrix4(1.0f), Vector3(0.7f, -0.3f, 0.5f)), 0.2f, Vector3(0, 1, 0));
      scene->lights[0]->position->x = 1.5f;
    }
    const FrameUniforms before = world().renderer.frameUniforms();
    world().renderer.renderFrame();
    const std::vector<unsigned char> picture = presented();
    EXPECT_EQ(world().renderer.frameUniforms().uploads, before.uploads + 2) << "frame " << frame;
    EXPECT_EQ(world().renderer.frameUniforms().skips, before.skips + 2) << "frame " << frame;
    drawPlainFrame(world().renderer, Backs::leftOutAsTheRendererDoes);
    EXPECT_EQ(picture, windowNow()) << "frame " << frame;
  }
}

// A lit-scene program whose fragment shader has no build for solid texels lays no depth down: its full
// build would lay the depth of clear texels too, and hide what shows through them.
TEST_F(ScenePassTest, AShaderWithoutTheSolidTexelBuildLaysNoDepth) {
  ShaderProgram* phong = phongWithout("SOLID_TEXELS_ONLY");
  world().renderer.phongProgram = phong;
  Scene* scene = seeThroughInFront(*this);
  createVertexArrays(*scene, *phong);
  world().renderer.scene = scene;
  const long laidBefore = world().renderer.solidTexelsVariant().nodesDrawn;
  world().renderer.renderFrame();
  const std::vector<unsigned char> picture = presented();
  drawPlainFrame(world().renderer, Backs::leftOutAsTheRendererDoes);
  world().renderer.phongProgram = world().phong;
  EXPECT_EQ(world().renderer.solidTexelsVariant().nodesDrawn, laidBefore);
  EXPECT_EQ(picture, windowNow());
}

// The shadow pass draws depth only, with a program of its own: its shadows must be those of the plain
// lit shadow pass, byte for byte, and follow an occluder that moves.
TEST_F(ScenePassTest, DepthOnlyShadowsLookLikeLitOnes) {
  config().shadowSwitch = true;
  Scene* scene = boardOverFloor(*this, 0);
  auto sameAsPlain = [&](const char* when) {
    world().renderer.scene = scene;
    world().renderer.renderFrame();
    std::vector<unsigned char> ours = presented();
    drawPlainFrame(world().renderer, Backs::leftOutAsTheRendererDoes);
    EXPECT_TRUE(ours == windowNow()) << when;
    return ours;
  };
  std::vector<unsigned char> still = sameAsPlain("standing");
  scene->nodes[1]->translateGlobal(1.5f, 0, 0);
  EXPECT_NE(sameAsPlain("after the board moved"), still);
}

// While nothing the light camera sees moves, the shadow map is kept instead of drawn again. The picture
// must stay the plain one byte for byte, the reuse must be counted, and a node moving in the light's view
// must have the map drawn again.
TEST_F(ScenePassTest, TheShadowMapIsKeptWhileNothingTheLightSeesMoves) {
  config().shadowSwitch = true;
  Scene* scene = boardOverFloor(*this, 0);
  SceneNode* board = scene->nodes[1];
  SceneNode* farAway = addQuad(*scene, 200, 0, -5, 1, world().white);  // far outside the light's view
  createVertexArrays(*scene, *world().phong);
  Renderer& r = world().renderer;
  r.scene = scene;
  r.renderFrame();
  struct Case {
    const char* what;
    std::function<void()> change;
    bool kept;
  };
  const Case cases[] = {
      {"nothing moved", [] {}, true},
      {"a node outside the light's view moved", [&] { farAway->translateGlobal(0, 0, -1); }, true},
      {"the board moved", [&] { board->translateGlobal(1.5f, 0, 0); }, false},
      {"the board moved back", [&] { board->translateGlobal(-1.5f, 0, 0); }, false},
  };
  for (const Case& c : cases) {
    c.change();
    const long keptBefore = r.keptShadowMap().framesKept;
    r.renderFrame();
    const std::vector<unsigned char> ours = presented();
    EXPECT_EQ(r.keptShadowMap().framesKept - keptBefore, c.kept ? 1 : 0) << c.what;
    drawPlainFrame(r, Backs::leftOutAsTheRendererDoes);
    EXPECT_TRUE(ours == windowNow()) << c.what;
    r.renderFrame();  // the plain frame drew its own map over ours: ours is drawn again
  }
}

// Runs of triangles wholly outside the light camera's view, and every run while shadows are off, are drawn
// with builds that leave the shadow read out. The picture must be the plain one byte for byte, and only
// those runs may be parted off: the floor and the board, which the light camera sees, keep their shadows.
TEST_F(ScenePassTest, RunsTheLightCameraCannotSeeAreDrawnWithoutTheShadowRead) {
  // The quad above has a bump map; the floor and the board have none.
  const struct {
    bool shadows;
    int runsBeyond;
    int unbumpedDraws;  // by the unbumped build without the read
  } cases[] = {{true, 1, 0}, {false, 3, 2}};
  for (const auto& c : cases) {
    config().shadowSwitch = c.shadows;
    Scene* scene = boardOverFloor(*this, 0);
    // Just under our camera and above the light camera, which looks down from y = 10: behind it.
    SceneNode* above = addQuad(*scene, 4.1f, 11, 1.1f, 0.2f, world().checker);
    above->rotate(-90, 1, 0, 0);
    above->bumpTexture = world().checker;
    createVertexArrays(*scene, *world().phong);
    Renderer& r = world().renderer;
    r.scene = scene;
    const long beyondBefore = r.viewCulling().runsBeyondLight;
    const long litBefore = r.litUnshadowedVariant().nodesDrawn;
    const long unbumpedBefore = r.unbumpedUnshadowedVariant().nodesDrawn;
    r.renderFrame();
    const std::vector<unsigned char> ours = presented();
    EXPECT_EQ(r.viewCulling().runsBeyondLight - beyondBefore, c.runsBeyond) << "shadows " << c.shadows;
    EXPECT_EQ(r.litUnshadowedVariant().nodesDrawn - litBefore, 1) << "shadows " << c.shadows;
    EXPECT_EQ(r.unbumpedUnshadowedVariant().nodesDrawn - unbumpedBefore, c.unbumpedDraws)
        << "shadows " << c.shadows;
    drawPlainFrame(r, Backs::leftOutAsTheRendererDoes);
    EXPECT_TRUE(ours == windowNow()) << "shadows " << c.shadows;
    EXPECT_GT(brightness(pixelAt(kWidth / 2, kHeight / 2)), 0) << "the quad above should show";
  }
}

// The ghost stands in no shadow: the builds without the shadow read draw it, its backs left out when seen
// from outside. Placed where the board's shade falls, it must look the same byte for byte when a shader
// file without those builds draws it with its full program, which must then be handed no shadow map. Its
// depth comes first from the build that shades nothing: two ghost nodes, one partly hiding the other,
// must look the same byte for byte as when the lit build lays that depth.
TEST_F(ScenePassTest, TheGhostIsDrawnInNoShadowByTheBuildsWithoutTheShadowRead) {
  config().shadowSwitch = true;
  Renderer& r = world().renderer;
  Scene* scene = boardOverFloor(*this, 0);
  Scene* looks = newScene();
  auto* cube = new SceneNode(new Mesh("room.obj", false, false));
  cube->colorTexture = world().checker;
  cube->bumpTexture = world().white;
  looks->addNode(cube, "ghost");
  // On the floor in the board's shade, clear of the board as the camera sees it; the second node under
  // the first and to one side, partly hidden by it.
  const std::vector<Matrix4> standing{
      glm::scale(glm::translate(Matrix4(1.0f), Vector3(1, -1.6f, 0)), Vector3(0.4f)),
      glm::scale(glm::translate(Matrix4(1.0f), Vector3(1.4f, -2.2f, 0.2f)), Vector3(0.4f))};
  const std::vector<Matrix4> none;
  r.ghostPass.looks = {cube, cube};
  r.scene = scene;
  auto frame = [&](ShaderProgram* phong, const std::vector<Matrix4>& models) {
    r.phongProgram = phong;
    createVertexArrays(*scene, *phong);
    createVertexArrays(*looks, *phong);
    r.ghostPass.models = &models;
    r.renderFrame();
    return presented();
  };

  const std::vector<unsigned char> openFloor = frame(world().phong, none);
  const long buildDraws = r.unbumpedUnshadowedVariant().nodesDrawn;
  const long depthDraws = r.depthOnlyVariant().nodesDrawn;
  const long culled = r.faceCulling().nodesCulled;
  const std::vector<unsigned char> ours = frame(world().phong, standing);
  EXPECT_EQ(r.unbumpedUnshadowedVariant().nodesDrawn - buildDraws, 2) << "each node's colour";
  EXPECT_EQ(r.depthOnlyVariant().nodesDrawn - depthDraws, 2) << "each node's depth";
  EXPECT_EQ(r.faceCulling().nodesCulled - culled, 4);
  const size_t atGhost = 4 * (135 * kWidth + 115);
  EXPECT_NE(std::memcmp(&ours[atGhost], &openFloor[atGhost], 3), 0) << "the ghost shows";
  const std::vector<unsigned char> fullProgram = frame(phongWithout("UNSHADOWED"), standing);
  EXPECT_TRUE(ours == fullProgram);
  const std::vector<unsigned char> depthByLitBuild = frame(phongWithout("DEPTH_ONLY"), standing);
  EXPECT_TRUE(ours == depthByLitBuild);

  r.phongProgram = world().phong;
  r.ghostPass.looks.clear();
  r.ghostPass.models = nullptr;
}

// A node whose colour image is opaque throughout is drawn without blending, a see-through one with it.
// The shipped program's fragments are as opaque as their texels, so the picture cannot tell: here every
// fragment comes out half opaque, and only a blended one lets the quad behind show through.
TEST_F(ScenePassTest, OnlySeeThroughNodesAreBlended) {
  ShaderProgram* halfOpaque = phongEdited("half_opaque", "texel.a)", "texel.a * 0.5)");
  world().renderer.phongProgram = halfOpaque;
  Scene* scene = newScene();
  auto selfLit = [](SceneNode* node) {
    node->ambient = 1.0f;
    node->diffuse = 0.0f;
    node->specular = 0.0f;
  };
  selfLit(addQuad(*scene, 0, 0, -4, 4, world().white));
  selfLit(addQuad(*scene, -0.6f, 0, -3, 1, world().checker));
  selfLit(addQuad(*scene, 0.6f, 0, -3, 1, seeThroughTexture()));
  createVertexArrays(*scene, *halfOpaque);
  world().renderer.scene = scene;
  world().renderer.renderFrame();
  world().renderer.phongProgram = world().phong;

  // The checker (about x 84-153, y 85-155) keeps its black squares black over the white. Nothing lies
  // behind the see-through quad's solid columns (their depth went down first), so blended, their orange
  // is half the orange.
  int black = 0, halfOrange = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const Pixel p = pixelAt(x, y);
      black += x > 90 && x < 147 && y > 90 && y < 150 && p == Pixel{0, 0, 0};
      halfOrange += p == Pixel{128, 60, 0};
    }
  }
  EXPECT_GT(black, 1000) << "the opaque node was blended with what lies behind it";
  EXPECT_GT(halfOrange, 1000) << "the see-through node was not blended";
}

// Part of the board's shade lies outside its own silhouette as our camera sees it: darker than open floor
// further out, and only while shadows are on.
TEST_F(ScenePassTest, OccluderCastsAShadowOnTheFloor) {
  auto floorPixels = [this](bool shadows) {
    config().shadowSwitch = shadows;
    Scene* scene = boardOverFloor(*this, 0);
    world().renderer.scene = scene;
    world().renderer.renderFrame();
    // World (1, -2, 0) lies in the shade but outside the board's silhouette; (6, -2, 0) in the open.
    return std::make_pair(brightness(pixelAt(115, 135)), brightness(pixelAt(190, 135)));
  };
  auto [shadedOn, openOn] = floorPixels(true);
  auto [shadedOff, openOff] = floorPixels(false);
  EXPECT_GT(openOn, 150);
  EXPECT_LT(shadedOn, openOn * 3 / 4) << "no shadow where the board blocks the light camera";
  EXPECT_GT(shadedOff, openOff * 3 / 4) << "with shadows off the floor is evenly lit";
}

}  // namespace
