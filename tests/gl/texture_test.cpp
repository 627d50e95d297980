// Guards textures against what shows as wrong pictures in the game: a checker with its squares shifted or
// see-through, images upside down (the top row must be the last row GL holds), alpha lost or made up,
// missing mipmap levels (black or sparkling floors with the mipmapped filters), a failed or broken
// image file uploading garbage instead of plain white, and an image that the GL holds twice.
#include "assets/texture.h"

#include <GL/glew.h>
#include <IL/il.h>
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/glfw2/glfw2.h"
#include "support/heap_in_use.h"
#include "support/small_gl_context.h"

namespace {

const std::string kFixtures = std::string(HQ_FIXTURE_DIR) + "/texture/";
using Rgba = std::array<int, 4>;

// One window with a 3.2 core context for the whole program, set up the way the game starts.
class GlContext : public testing::Environment {
 public:
  void SetUp() override {
    openSmallGlContext();
    if (testing::Test::HasFatalFailure()) return;
    glGenerateMipmapEXT =
        reinterpret_cast<PFNGLGENERATEMIPMAPEXTPROC>(glfw2::glfwGetProcAddress("glGenerateMipmapEXT"));
    ASSERT_NE(glGenerateMipmapEXT, nullptr);
    ilInit();
  }
};

const testing::Environment* const kContext = testing::AddGlobalTestEnvironment(new GlContext);

// A texture lives until the process ends, as in the game.
Texture* newTexture() {
  static auto* kept = new std::vector<Texture*>();
  kept->push_back(new Texture());
  kept->back()->folder = kFixtures;
  return kept->back();
}

struct Level {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> texels;  // bottom row first, as GL holds it
  Rgba at(int x, int y) const {
    const unsigned char* t = &texels[4 * (static_cast<size_t>(y) * width + x)];
    return {t[0], t[1], t[2], t[3]};
  }
};

Level readLevel(GLuint name, int level) {
  Level result;
  glBindTexture(GL_TEXTURE_2D, name);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &result.width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &result.height);
  result.texels.resize(4 * static_cast<size_t>(result.width) * result.height);
  if (!result.texels.empty()) {
    glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, result.texels.data());
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  return result;
}

// Every level down to 1 x 1 is there, and none beyond.
void expectFullMipmapChain(GLuint name) {
  Level level = readLevel(name, 0);
  int index = 0;
  while (level.width > 1 || level.height > 1) {
    const int width = std::max(1, level.width / 2);
    const int height = std::max(1, level.height / 2);
    level = readLevel(name, ++index);
    ASSERT_EQ(level.width, width) << "level " << index;
    ASSERT_EQ(level.height, height) << "level " << index;
  }
  EXPECT_EQ(readLevel(name, index + 1).width, 0);
}

void expectPlainWhite256(GLuint name) {
  const Level level = readLevel(name, 0);
  ASSERT_EQ(level.width, 256);
  ASSERT_EQ(level.height, 256);
  for (size_t i = 0; i < level.texels.size(); ++i) ASSERT_EQ(level.texels[i], 255) << "byte " << i;
}

Rgba pixel(const Texture& t, int x, int y) {
  const unsigned char* p = &t.pixels[4 * (256 * y + x)];
  return {p[0], p[1], p[2], p[3]};
}

TEST(TextureGenerated, CheckerHasBlackOriginEightPixelSquaresAndIsOpaque) {
  Texture* t = newTexture();
  t->makeChecker();
  EXPECT_TRUE(t->generated);
  EXPECT_EQ(t->width, 256);
  EXPECT_EQ(t->height, 256);
  const Rgba black = {0, 0, 0, 255}, white = {255, 255, 255, 255};
  EXPECT_EQ(pixel(*t, 0, 0), black);
  EXPECT_EQ(pixel(*t, 7, 7), black);
  EXPECT_EQ(pixel(*t, 8, 0), white);
  EXPECT_EQ(pixel(*t, 0, 8), white);
  EXPECT_EQ(pixel(*t, 8, 8), black);
  EXPECT_EQ(pixel(*t, 255, 0), white);
  for (int i = 3; i < Texture::kGeneratedBytes; i += 4) ASSERT_EQ(t->pixels[i], 255);
}

TEST(TextureGenerated, CheckerUploadsWithMipmapsMadeFromItsPixels) {
  Texture* t = newTexture();
  t->makeChecker();
  const GLuint name = t->upload();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_TRUE(glIsTexture(name));
  EXPECT_EQ(readLevel(name, 0).at(8, 0), (Rgba{255, 255, 255, 255}));
  expectFullMipmapChain(name);
  // At level 3 one texel covers one square; at level 8 every square is averaged.
  const Level squares = readLevel(name, 3);
  EXPECT_EQ(squares.at(0, 0), (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(squares.at(1, 0), (Rgba{255, 255, 255, 255}));
  const Rgba grey = readLevel(name, 8).at(0, 0);
  EXPECT_NEAR(grey[0], 128, 2);
  EXPECT_EQ(grey[3], 255);
}

TEST(TextureGenerated, WhiteUploadsAsOpaqueWhite) {
  Texture* t = newTexture();
  t->makeWhite();
  EXPECT_TRUE(t->generated);
  const GLuint name = t->upload();
  expectPlainWhite256(name);
  expectFullMipmapChain(name);
}

TEST(TextureGenerated, EveryUploadGetsItsOwnName) {
  std::set<GLuint> names;
  for (int i = 0; i < 4; ++i) {
    Texture* t = newTexture();
    t->makeWhite();
    names.insert(t->upload());
  }
  EXPECT_EQ(names.size(), 4u);
  EXPECT_EQ(names.count(0), 0u);
}

// corners.png, 4 x 3 as seen: red at the top left, green with alpha 77 at the top right, yellow at the
// bottom right, blue elsewhere.
TEST(TextureLoaded, PngKeepsAlphaAndItsTopRowEndsLast) {
  Texture* t = newTexture();
  ASSERT_TRUE(t->load("corners.png"));
  EXPECT_FALSE(t->generated);
  EXPECT_EQ(t->width, 4);
  EXPECT_EQ(t->height, 3);
  EXPECT_EQ(t->format, GL_RGBA);
  EXPECT_EQ(t->type, GL_UNSIGNED_BYTE);
  const GLuint name = t->upload();
  const Level level = readLevel(name, 0);
  ASSERT_EQ(level.width, 4);
  ASSERT_EQ(level.height, 3);
  // Texture coordinate (0, 1) is the last row's first texel.
  EXPECT_EQ(level.at(0, 2), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(level.at(3, 2), (Rgba{0, 255, 0, 77}));
  EXPECT_EQ(level.at(3, 0), (Rgba{255, 255, 0, 255}));
  EXPECT_EQ(level.at(0, 0), (Rgba{0, 0, 255, 255}));
  expectFullMipmapChain(name);
}

// A JPEG written by DevIL from three channels: red in the top-left 8 x 8 block, grey elsewhere.
std::string writeJpeg() {
  const int side = 16;
  std::vector<unsigned char> rgb;
  for (int y = 0; y < side; ++y) {  // bottom row first: DevIL's own origin for images it is handed
    for (int x = 0; x < side; ++x) {
      const bool red = x < 8 && y >= 8;
      rgb.insert(rgb.end(),
                 {static_cast<unsigned char>(red ? 255 : 128), static_cast<unsigned char>(red ? 0 : 128),
                  static_cast<unsigned char>(red ? 0 : 128)});
    }
  }
  ILuint image = 0;
  ilGenImages(1, &image);
  ilBindImage(image);
  ilTexImage(side, side, 1, 3, IL_RGB, IL_UNSIGNED_BYTE, rgb.data());
  ilEnable(IL_FILE_OVERWRITE);
  const std::string path = testing::TempDir() + "meshtex_opaque.jpg";
  EXPECT_TRUE(ilSaveImage(path.c_str())) << "DevIL error " << ilGetError();
  ilDeleteImages(1, &image);
  return path;
}

TEST(TextureLoaded, JpegWithoutAlphaComesOutOpaque) {
  Texture* t = newTexture();
  t->folder = "";
  ASSERT_TRUE(t->load(writeJpeg()));
  EXPECT_EQ(t->format, GL_RGBA);
  ASSERT_EQ(t->width, 16);
  for (int i = 3; i < 4 * 16 * 16; i += 4) ASSERT_EQ(t->imageData[i], 255) << "pixel " << i / 4;
  const ILuint decoded = t->decodedImage;
  ASSERT_TRUE(ilIsImage(decoded));
  const Level level = readLevel(t->upload(), 0);
  // Once the GL has the image, DevIL's copy is freed: kept, it doubled the images' memory for the run.
  EXPECT_FALSE(ilIsImage(decoded));
  EXPECT_EQ(t->imageData, nullptr);
  const Rgba topLeft = level.at(0, 15);
  EXPECT_GT(topLeft[0], 200);
  EXPECT_LT(topLeft[1], 60);
  EXPECT_EQ(topLeft[3], 255);
}

// Files DevIL cannot load: the texture reports false and goes up as plain white.
TEST(TextureLoaded, FailedLoadsUploadPlainWhite) {
  std::ifstream png(kFixtures + "corners.png", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(png)), std::istreambuf_iterator<char>());
  const std::string folder = testing::TempDir();
  std::ofstream(folder + "meshtex_truncated.png", std::ios::binary) << bytes.substr(0, 40);
  std::ofstream(folder + "meshtex_text.jpg", std::ios::binary) << "not an image at all\n";
  std::ofstream(folder + "meshtex_empty.png", std::ios::binary);
  for (const char* file : {"absent.jpg", "meshtex_truncated.png", "meshtex_text.jpg", "meshtex_empty.png"}) {
    SCOPED_TRACE(file);
    Texture* t = newTexture();
    t->folder = folder;
    EXPECT_FALSE(t->load(file));
    EXPECT_FALSE(t->generated);
    const GLuint name = t->upload();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    expectPlainWhite256(name);
    expectFullMipmapChain(name);
  }
}

// Bytes of the levels the GL reports for the texture, as they went up.
size_t chainBytes(GLuint name) {
  size_t bytes = 0;
  glBindTexture(GL_TEXTURE_2D, name);
  for (GLint level = 0;; ++level) {
    GLint width = 0, height = 0, compressed = GL_FALSE, size = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
    if (width == 0) break;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_COMPRESSED, &compressed);
    if (compressed) glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_COMPRESSED_IMAGE_SIZE, &size);
    bytes += compressed ? static_cast<size_t>(size) : 4 * static_cast<size_t>(width) * height;
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  return bytes;
}

// An image goes up as one mipmapped texture. Level 0 held apart from the chain until the first mipmapped
// draw costs three quarters of the image again, which the game's textures cannot afford.
TEST(TextureMemory, AnImageTakesItsMipmapChainAndNoMore) {
#ifdef HQ_SANITIZED
  GTEST_SKIP() << "the sanitizers' allocator keeps its own books";
#endif
  const struct {
    const char* name;
    bool generated;
  } kCases[] = {{"generated checker", true}, {"metal.jpg, compressed", false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Texture* t = newTexture();
    const size_t before = heapInUse();
    if (c.generated) {
      t->makeChecker();
    } else {
      t->folder = "../Harrowquill2/textures/";
      ASSERT_TRUE(t->load("metal.jpg"));
      ASSERT_GE(t->width, 64) << "too small to go up compressed";
    }
    const GLuint name = t->upload();
    const double grown = static_cast<double>(heapInUse()) - static_cast<double>(before);
    const double chain = static_cast<double>(chainBytes(name));
    EXPECT_GT(grown, 0.9 * chain) << "the figure no longer sees the texture";
    EXPECT_LT(grown, 1.15 * chain + 16384);
  }
}

}  // namespace
