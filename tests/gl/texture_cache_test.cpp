// Guards the compressed-texture cache against what would show as a wrong picture or a game that will not
// start: a cache file that is damaged, cut short, made from an older image or planted as a link being
// used instead of rebuilt, a write through a planted link, a cache that draws differently from the image
// it stands for, and a cache folder that cannot be made stopping the texture from loading.
#include "assets/texture_cache.h"

#include <GL/glew.h>
#include <IL/il.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "assets/dxt_codec.h"
#include "assets/texture.h"
#include "assets/texture_summary.h"
#include "platform/glfw2/glfw2.h"
#include "support/small_gl_context.h"

namespace {

namespace fs = std::filesystem;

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

constexpr int kSide = 128;

// Every level as the sampler reads it, level 0 first, with its format in front: a compressed level's
// blocks themselves. (Mesa's read-back into RGBA may round differently depending on how the texture was
// made; the blocks, and what is drawn from them, do not.)
std::vector<std::vector<unsigned char>> picture(GLuint name) {
  std::vector<std::vector<unsigned char>> levels;
  glBindTexture(GL_TEXTURE_2D, name);
  for (int level = 0;; ++level) {
    GLint width = 0, height = 0, compressed = 0, format = 0, bytes = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_COMPRESSED, &compressed);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_INTERNAL_FORMAT, &format);
    if (width == 0) break;
    std::vector<unsigned char> texels;
    if (compressed) {
      glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_COMPRESSED_IMAGE_SIZE, &bytes);
      texels.resize(static_cast<size_t>(bytes));
      glGetCompressedTexImage(GL_TEXTURE_2D, level, texels.data());
    } else {
      texels.resize(4 * static_cast<size_t>(width) * static_cast<size_t>(height));
      glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    }
    texels.insert(texels.begin(),
                  {static_cast<unsigned char>(format >> 8), static_cast<unsigned char>(format)});
    levels.push_back(texels);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  return levels;
}

// A picture with detail in every block; seed changes it. With alpha, a PNG with a see-through stripe.
void writeImage(const std::string& path, int seed, bool alpha) {
  std::vector<unsigned char> rgba;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      rgba.insert(rgba.end(), {static_cast<unsigned char>((x * 7 + seed * 31) & 255),
                               static_cast<unsigned char>((y * 5 + x * y) & 255),
                               static_cast<unsigned char>(((x ^ y) * 3 + seed) & 255),
                               static_cast<unsigned char>(alpha && y < 16 ? 100 : 255)});
    }
  }
  ILuint image = 0;
  ilGenImages(1, &image);
  ilBindImage(image);
  ilTexImage(kSide, kSide, 1, 4, IL_RGBA, IL_UNSIGNED_BYTE, rgba.data());
  if (!alpha) ilConvertImage(IL_RGB, IL_UNSIGNED_BYTE);
  ilEnable(IL_FILE_OVERWRITE);
  ASSERT_TRUE(ilSaveImage(path.c_str())) << "DevIL error " << ilGetError();
  ilDeleteImages(1, &image);
}

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A game folder of its own per test: images/ and cache/.
class TextureCacheTest : public testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::path(testing::TempDir()) /
            ("hq_texcache_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "images");
    images = (root_ / "images").string() + "/";
    cache = (root_ / "cache").string() + "/";
  }

  // Loads and uploads file; hit tells whether the cache supplied the image.
  GLuint upload(const std::string& file, bool& hit, const std::string& cacheFolder) {
    // Lives on, as in the game: the fixture keeps it.
    Texture* texture = kept_.emplace_back(std::make_unique<Texture>()).get();
    texture->folder = images;
    texture->cacheFolder = cacheFolder;
    EXPECT_TRUE(texture->load(file));
    hit = !texture->compressed.empty();
    return texture->upload();
  }
  GLuint upload(const std::string& file, bool& hit) { return upload(file, hit, cache); }

  std::vector<std::unique_ptr<Texture>> kept_;
  fs::path root_;
  std::string images;
  std::string cache;
};

TEST_F(TextureCacheTest, SecondStartTakesTheCacheAndDrawsTheSamePictureByteForByte) {
  for (const bool alpha : {false, true}) {
    SCOPED_TRACE(alpha ? "png with alpha" : "opaque jpeg");
    const std::string file = alpha ? "sprite.png" : "wall.jpg";
    writeImage(images + file, 3, alpha);
    bool hit = true;
    const GLuint uncachedName = upload(file, hit, "");
    const auto uncached = picture(uncachedName);
    EXPECT_FALSE(hit);
    const auto first = picture(upload(file, hit));
    EXPECT_FALSE(hit);
    ASSERT_TRUE(fs::is_regular_file(cache + file + ".dxt"));
    const GLuint secondName = upload(file, hit);
    const auto second = picture(secondName);
    EXPECT_TRUE(hit);
    // The summary the renderer asks for instead of reading the image back comes with the cache, and it is
    // what a read-back shows.
    glBindTexture(GL_TEXTURE_2D, uncachedName);
    const TextureSummary readBack = TextureSummary::ofBoundTexture();
    glBindTexture(GL_TEXTURE_2D, 0);
    const TextureSummary* filed = TextureSummary::summaryOf(secondName);
    ASSERT_NE(filed, nullptr);
    EXPECT_EQ(filed->lowestColour, readBack.lowestColour);
    EXPECT_EQ(filed->lowestAlpha, readBack.lowestAlpha);
    EXPECT_EQ(filed->lowestAlpha, alpha ? 100 : 255);
    EXPECT_EQ(first, uncached);
    EXPECT_EQ(second, uncached);
    ASSERT_EQ(second.size(), 8u);  // 128 x 128 down to 1 x 1
    EXPECT_EQ(second[0][0] << 8 | second[0][1],
              alpha ? GL_COMPRESSED_RGBA_S3TC_DXT5_EXT : GL_COMPRESSED_RGB_S3TC_DXT1_EXT);
  }
}

// Each case spoils the cache of wall.jpg after a first start; the next start must not use it, must draw
// the image as it is now, and must leave a good cache file behind.
TEST_F(TextureCacheTest, SpoiledCacheFilesAreRebuiltNeverUsed) {
  struct Case {
    const char* what;
    std::function<void(const std::string& cacheFile, const std::string& image)> spoil;
  };
  const Case cases[] = {
      {"damaged in the middle",
       [](const std::string& cacheFile, const std::string&) {
         std::string bytes = readAll(cacheFile);
         bytes[bytes.size() / 2] ^= 0x40;
         writeAll(cacheFile, bytes);
       }},
      {"cut short",
       [](const std::string& cacheFile, const std::string&) {
         const std::string bytes = readAll(cacheFile);
         writeAll(cacheFile, bytes.substr(0, bytes.size() - 100));
       }},
      {"empty", [](const std::string& cacheFile, const std::string&) { writeAll(cacheFile, ""); }},
      {"image replaced by another",
       [](const std::string&, const std::string& image) { writeImage(image, 9, false); }},
      {"image touched",
       [](const std::string&, const std::string& image) {
         fs::last_write_time(image, fs::last_write_time(image) + std::chrono::seconds(5));
       }},
      {"a link to a good cache file",
       [](const std::string& cacheFile, const std::string&) {
         fs::rename(cacheFile, cacheFile + ".kept");
         fs::create_symlink(cacheFile + ".kept", cacheFile);
       }},
      {"a second name of a good cache file",
       [](const std::string& cacheFile, const std::string&) {
         fs::create_hard_link(cacheFile, cacheFile + ".other");
       }},
      {"grown to a terabyte (sparse): reading it whole would exhaust memory",
       [](const std::string& cacheFile, const std::string&) { fs::resize_file(cacheFile, 1ull << 40); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    const std::string image = images + "wall.jpg";
    const std::string cacheFile = cache + "wall.jpg.dxt";
    writeImage(image, 3, false);
    bool hit = false;
    upload("wall.jpg", hit);
    ASSERT_TRUE(fs::is_regular_file(cacheFile));
    const std::string goodCache = readAll(cacheFile);

    c.spoil(cacheFile, image);
    const auto spoiled = picture(upload("wall.jpg", hit));
    EXPECT_FALSE(hit) << "a spoiled cache file was used";
    EXPECT_EQ(spoiled, picture(upload("wall.jpg", hit, "")));  // the image as it is now
    EXPECT_FALSE(fs::is_symlink(cacheFile));
    EXPECT_TRUE(fs::is_regular_file(cacheFile));
    for (const char* otherName : {".kept", ".other"}) {  // never written through
      if (fs::exists(cacheFile + otherName)) {
        EXPECT_EQ(readAll(cacheFile + otherName), goodCache);
      }
    }
    // A good file once more, used by the start after.
    const auto rebuilt = picture(upload("wall.jpg", hit));
    EXPECT_TRUE(hit) << "the cache was not rebuilt";
    EXPECT_EQ(rebuilt, spoiled);
  }
}

// A game folder the player cannot write to: the image loads from the image file, every time, all the same.
TEST_F(TextureCacheTest, ACacheFolderThatCannotBeMadeStillLoadsTheImage) {
  writeImage(images + "wall.jpg", 3, false);
  const auto uncached = [&] {
    bool hit = false;
    return picture(upload("wall.jpg", hit, ""));
  }();
  struct Case {
    const char* what;
    bool refusesEveryone;
    std::function<void()> block;
  };
  const Case cases[] = {
      {"a file in its place", true, [&] { writeAll((root_ / "cache").string(), "not a folder"); }},
      {"a link to another folder", true,
       [&] {
         fs::create_directories(root_ / "elsewhere");
         fs::create_directory_symlink(root_ / "elsewhere", root_ / "cache");
       }},
      {"a folder without write permission", geteuid() != 0,
       [&] {
         fs::create_directories(root_ / "cache");
         fs::permissions(root_ / "cache", fs::perms::owner_read | fs::perms::owner_exec);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(root_ / "cache");
    c.block();
    for (int start = 0; start < 2; ++start) {
      bool hit = false;
      EXPECT_EQ(picture(upload("wall.jpg", hit)), uncached);
      // Root writes into a folder without write permission all the same, and may then use it.
      if (c.refusesEveryone) {
        EXPECT_FALSE(hit);
      }
    }
    EXPECT_FALSE(fs::exists(root_ / "elsewhere" / "wall.jpg.dxt")) << "written through a link";
    std::error_code ignored;
    fs::permissions(root_ / "cache", fs::perms::owner_all, ignored);
  }
}

// What the game knows of a compressed texture (its lowest colour and alpha, which pick the shader build
// and the blending) comes from our own decoding of level 0: it must be exactly what the GL hands back of
// it, as the summary was before, in both formats. (Mesa hands back the smaller levels decoded another
// way, a step off here and there; nothing is summed up from those.)
TEST(DxtDecoding, OurDecodingOfLevelZeroIsWhatTheGlHandsBack) {
  constexpr int kWidth = 64, kHeight = 48;
  std::mt19937 random(11);
  std::vector<unsigned char> rgba(4 * kWidth * kHeight);
  for (unsigned char& value : rgba) value = static_cast<unsigned char>(random());
  for (bool opaque : {true, false}) {
    const CompressedImage image = dxt::compressWithMipmaps(rgba.data(), kWidth, kHeight, opaque);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    for (size_t level = 0; level < image.levels.size(); ++level) {
      const CompressedImage::Level& l = image.levels[level];
      glCompressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), image.internalFormat, l.width,
                             l.height, 0, static_cast<GLsizei>(l.blocks.size()), l.blocks.data());
    }
    std::vector<unsigned char> handedBack(4 * static_cast<size_t>(kWidth) * kHeight);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, handedBack.data());
    EXPECT_EQ(dxt::decodeLevel(image.levels[0], image.internalFormat), handedBack)
        << (opaque ? "DXT1" : "DXT5");
    glDeleteTextures(1, &texture);
  }
}

}  // namespace
