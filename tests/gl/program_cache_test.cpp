// Guards the program cache against what would show as a wrong picture or a game that will not start: a
// kept binary used for a link with other bindings, a damaged, cut-off, linked or refused cache file being
// used instead of rebuilt, a binding made when nobody watched, and a cache folder that cannot be made
// stopping the program from linking.
#include "assets/program_cache.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "assets/cache_file.h"
#include "assets/shader_program.h"
#include "support/keep.h"
#include "support/small_gl_context.h"

namespace {

namespace fs = std::filesystem;

class GlContext : public testing::Environment {
 public:
  void SetUp() override { openSmallGlContext(); }
};

const testing::Environment* const kContext = testing::AddGlobalTestEnvironment(new GlContext);

constexpr int kSide = 32;

// A full-window triangle with a pattern made of the pixel's place, a uniform and an attribute that must
// stay active, so that a binding of it shows.
const char* const kVertex = R"(#version 150 core
in vec4 in_position;
out vec2 v_place;
void main() {
  vec2 corner = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  v_place = corner;
  gl_Position = vec4(corner, 0.0, 1.0) + in_position * 1e-9;
}
)";

const char* const kFragment = R"(#version 150 core
uniform float in_shade;
in vec2 v_place;
out vec4 out_color;
void main() {
  out_color = vec4(fract(gl_FragCoord.x * 0.13), fract(v_place.y * 3.7), in_shade, 1.0);
}
)";

std::string readAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void writeAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

bool compiled(GLuint shader) {
  GLint status = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
  return status == GL_TRUE;
}

bool linked(GLuint program) {
  GLint status = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &status);
  return status == GL_TRUE;
}

// What the program draws into the window, read back.
std::vector<unsigned char> picture(GLuint program) {
  GLuint vertexArray = 0;
  glGenVertexArrays(1, &vertexArray);
  glBindVertexArray(vertexArray);
  glViewport(0, 0, kSide, kSide);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  glUseProgram(program);
  glUniform1f(glGetUniformLocation(program, "in_shade"), 0.25f);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  std::vector<unsigned char> pixels(kSide * kSide * 4);
  glReadPixels(0, 0, kSide, kSide, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glUseProgram(0);
  glDeleteVertexArrays(1, &vertexArray);
  return pixels;
}

class ProgramCacheTest : public testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::path(testing::TempDir()) / "program_cache_test";
    fs::remove_all(root_);
    fs::create_directories(root_ / "shader");
    base_ = (root_ / "shader" / "pattern").string();
    writeAll(base_ + ".vert", kVertex);
    writeAll(base_ + ".frag", kFragment);
    cache_ = (root_ / "cache").string() + "/";
    programCache().folder = cache_;
  }
  void TearDown() override { programCache().folder.clear(); }

  // The program as start-up builds it: made, its output bound to `colour`, linked again.
  ShaderProgram* build(GLuint colour = 0) {
    auto* program = keep(new ShaderProgram(base_));
    glBindFragDataLocation(program->program, colour, "out_color");
    program->link();
    return program;
  }

  // The picture the program draws without any cache.
  std::vector<unsigned char> uncachedPicture() {
    const std::string folder = programCache().folder;
    programCache().folder.clear();
    const auto drawn = picture(build()->program);
    programCache().folder = folder;
    return drawn;
  }

  std::vector<fs::path> cacheFiles() const {
    std::vector<fs::path> files;
    if (fs::is_directory(root_ / "cache"))
      for (const auto& entry : fs::directory_iterator(root_ / "cache")) files.push_back(entry.path());
    return files;
  }

  fs::path root_;
  std::string base_;
  std::string cache_;
};

TEST_F(ProgramCacheTest, SecondStartTakesTheCacheAndDrawsTheSamePictureByteForByte) {
  const auto uncached = uncachedPicture();
  EXPECT_TRUE(cacheFiles().empty()) << "written with no cache folder";

  ShaderProgram* first = build();
  EXPECT_TRUE(compiled(first->vertexShader));
  EXPECT_TRUE(compiled(first->fragmentShader));
  EXPECT_EQ(cacheFiles().size(), 2u) << "one file for the first link, one for the link after the binding";

  ShaderProgram* second = build();
  EXPECT_FALSE(compiled(second->vertexShader)) << "the cache was not used";
  EXPECT_FALSE(compiled(second->fragmentShader)) << "the cache was not used";
  ASSERT_TRUE(linked(second->program));
  EXPECT_EQ(glGetFragDataLocation(second->program, "out_color"), 0);
  EXPECT_EQ(sourceOf(second->fragmentShader), kFragment) << "a variant needs the source all the same";
  EXPECT_EQ(picture(first->program), uncached);
  EXPECT_EQ(picture(second->program), uncached);
}

// A kept binary carries the locations of the link that made it; a link with other bindings must not get it.
TEST_F(ProgramCacheTest, TheBindingsMadeBeforeALinkAreTheOnesInForce) {
  struct Case {
    const char* what;
    std::function<void(GLuint program)> bind;
    const char* attributeAt;  // the attribute's expected location, or "" for any
    GLint outputAt;
  };
  const Case cases[] = {
      {"output at 0", [](GLuint p) { glBindFragDataLocation(p, 0, "out_color"); }, "", 0},
      {"output at 1", [](GLuint p) { glBindFragDataLocation(p, 1, "out_color"); }, "", 1},
      {"output at 1, then at 0",
       [](GLuint p) {
         glBindFragDataLocation(p, 1, "out_color");
         glBindFragDataLocation(p, 0, "out_color");
       },
       "", 0},
      {"attribute at 3",
       [](GLuint p) {
         glBindFragDataLocation(p, 0, "out_color");
         glBindAttribLocation(p, 3, "in_position");
       },
       "3", 0},
      {"attribute at 5",
       [](GLuint p) {
         glBindFragDataLocation(p, 0, "out_color");
         glBindAttribLocation(p, 5, "in_position");
       },
       "5", 0},
  };
  // Twice over: every case is first linked from source, then taken from the cache.
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (round == 0 ? ", from source" : ", from the cache"));
      auto* program = keep(new ShaderProgram(base_));
      c.bind(program->program);
      program->link();
      ASSERT_TRUE(linked(program->program));
      EXPECT_EQ(compiled(program->vertexShader), round == 0);
      EXPECT_EQ(glGetFragDataLocation(program->program, "out_color"), c.outputAt);
      if (*c.attributeAt) {
        EXPECT_EQ(glGetAttribLocation(program->program, "in_position"), std::stoi(c.attributeAt));
      }
    }
  }
}

// Each case spoils the cache files after a first start; the next start must not use them, must draw the
// same picture, and must leave good files behind, which the start after uses.
TEST_F(ProgramCacheTest, SpoiledCacheFilesAreRebuiltNeverUsed) {
  const auto uncached = uncachedPicture();
  // A file with its framing and checksum right but a binary that the GL refuses.
  const auto refusedBinary = [](const std::string& file) {
    std::string bytes = readAll(file);
    bytes.resize(bytes.size() - sizeof(uint64_t));
    for (size_t i = bytes.size() - 64; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31);
    const uint64_t sum = cacheChecksum(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    bytes.append(reinterpret_cast<const char*>(&sum), sizeof sum);
    writeAll(file, bytes);
  };
  struct Case {
    const char* what;
    std::function<void(const std::string& file)> spoil;
  };
  const Case cases[] = {
      {"damaged in the middle",
       [](const std::string& file) {
         std::string bytes = readAll(file);
         bytes[bytes.size() / 2] ^= 0x40;
         writeAll(file, bytes);
       }},
      {"cut short", [](const std::string& file) { writeAll(file, readAll(file).substr(0, 100)); }},
      {"empty", [](const std::string& file) { writeAll(file, ""); }},
      {"a binary the GL refuses", refusedBinary},
      {"a link to a good cache file",
       [](const std::string& file) {
         fs::rename(file, file + ".kept");
         fs::create_symlink(file + ".kept", file);
       }},
      {"a second name of a good cache file",
       [](const std::string& file) { fs::create_hard_link(file, file + ".other"); }},
      {"grown to a terabyte (sparse)", [](const std::string& file) { fs::resize_file(file, 1ull << 40); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(root_ / "cache");
    build();
    const auto files = cacheFiles();
    ASSERT_EQ(files.size(), 2u);
    for (const fs::path& file : files) c.spoil(file.string());

    ShaderProgram* spoiled = build();
    EXPECT_TRUE(compiled(spoiled->vertexShader)) << "a spoiled cache file was used";
    ASSERT_TRUE(linked(spoiled->program));
    EXPECT_EQ(picture(spoiled->program), uncached);
    for (const fs::path& file : files) {
      EXPECT_FALSE(fs::is_symlink(file));
      EXPECT_TRUE(fs::is_regular_file(file));
    }
    ShaderProgram* rebuilt = build();
    EXPECT_FALSE(compiled(rebuilt->vertexShader)) << "the cache was not rebuilt";
    EXPECT_EQ(picture(rebuilt->program), uncached);
  }
}

// A binding made while nobody watched (here, after GLEW handed the GL's own calls out again) is unknown:
// the link must not come from the cache, whose file may hold other locations.
TEST_F(ProgramCacheTest, BindingsMadeUnseenKeepTheLinkFromTheCache) {
  build(0);
  auto* program = keep(new ShaderProgram(base_));
  glewExperimental = GL_TRUE;
  ASSERT_EQ(glewInit(), static_cast<GLenum>(GLEW_OK));
  glGetError();
  glBindFragDataLocation(program->program, 1, "out_color");
  program->link();
  EXPECT_TRUE(compiled(program->vertexShader)) << "linked from the cache with bindings it cannot know";
  EXPECT_EQ(glGetFragDataLocation(program->program, "out_color"), 1);
  // A program made afterwards is watched again and may use the cache.
  ShaderProgram* after = build(0);
  EXPECT_FALSE(compiled(after->vertexShader));
  EXPECT_EQ(glGetFragDataLocation(after->program, "out_color"), 0);
}

// A game folder the player cannot write to: every program links from source, every time, all the same.
TEST_F(ProgramCacheTest, ACacheFolderThatCannotBeMadeStillLinks) {
  const auto uncached = uncachedPicture();
  struct Case {
    const char* what;
    std::function<void()> block;
  };
  const Case cases[] = {
      {"a file in its place", [&] { writeAll((root_ / "cache").string(), "not a folder"); }},
      {"a link to another folder",
       [&] {
         fs::create_directories(root_ / "elsewhere");
         fs::create_directory_symlink(root_ / "elsewhere", root_ / "cache");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(root_ / "cache");
    c.block();
    for (int start = 0; start < 2; ++start) {
      ShaderProgram* program = build();
      EXPECT_TRUE(compiled(program->vertexShader));
      EXPECT_EQ(picture(program->program), uncached);
    }
    EXPECT_TRUE(!fs::exists(root_ / "elsewhere") || fs::is_empty(root_ / "elsewhere"))
        << "written through a link";
  }
}

}  // namespace
