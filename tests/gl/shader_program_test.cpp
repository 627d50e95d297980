// Guards the shader loader's console contract and its relink: a good pair is silent, a broken or missing
// file reports the compiler's status and reason without stopping, and relinking after a fragment-output
// binding keeps the same program object with the binding in force.
#include "assets/shader_program.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "render/renderer.h"
#include "support/keep.h"

namespace {

const std::string kFixtures = std::string(HQ_FIXTURE_DIR) + "/shader/";

class ShaderProgramTest : public testing::Test {
 protected:
  // Runs once, before the suite's first test. The renderer is a function-local static, so it
  // outlives this call and stays available to every test, and the capture keeps init's own output
  // off the console.
  static void SetUpTestSuite() {
    testing::internal::CaptureStdout();
    static Renderer renderer;
    ASSERT_TRUE(renderer.init(320, 240));
    testing::internal::GetCapturedStdout();
  }
};

// Returns only what the constructor prints. GoogleTest allows one stdout capture at a time, so
// callers must not have one open; a null out discards the program pointer.
std::string buildAndCapture(const std::string& base, ShaderProgram** out = nullptr) {
  testing::internal::CaptureStdout();
  auto* program = keep(new ShaderProgram(base));
  std::string printed = testing::internal::GetCapturedStdout();
  if (out) *out = program;
  return printed;
}

TEST_F(ShaderProgramTest, ValidPairIsSilentAndLinked) {
  ShaderProgram* program = nullptr;
  EXPECT_EQ(buildAndCapture(kFixtures + "valid", &program), "");
  GLint linked = 0;
  glGetProgramiv(program->program, GL_LINK_STATUS, &linked);
  EXPECT_EQ(linked, 1);
  EXPECT_NE(program->vertexShader, 0u);
  EXPECT_NE(program->fragmentShader, 0u);
}

TEST_F(ShaderProgramTest, MissingFragmentFileReportsCompileAndLinkFailures) {
  // "only_vertex" has no fragment file: its source is empty.
  std::string printed = buildAndCapture(kFixtures + "only_vertex");
  const std::string compile = "Shader compilation failed: 0\ncompiler_log: ";
  // With a start position of 0, rfind can match only at index 0, making this a prefix test.
  ASSERT_EQ(printed.rfind(compile, 0), 0u) << printed;
  std::string::size_type link = printed.find("Shader linking did not return true: 0\n");
  ASSERT_NE(link, std::string::npos) << printed;
  // The prefix is 43 characters, so a link message found at index 43 would mean an empty log.
  EXPECT_GT(link, compile.size()) << "the compiler's reason must be printed, not an empty log";
}

TEST_F(ShaderProgramTest, CompileErrorPrintsTheCompilersReason) {
  std::string printed = buildAndCapture(kFixtures + "syntax_error");
  EXPECT_NE(printed.find("Shader compilation failed: 0\ncompiler_log: "), std::string::npos) << printed;
  EXPECT_NE(printed.find("error"), std::string::npos) << "no reason in: " << printed;
}

TEST_F(ShaderProgramTest, BinaryJunkIsReportedNotFatal) {
  std::string junkBase = testing::TempDir() + "junk";
  std::string junk;
  // 7919 is odd, so the low byte runs through all 256 values every 256 steps, starting 0x00, 0xEF,
  // 0xDE.
  for (int i = 0; i < 4096; ++i) junk.push_back(static_cast<char>((i * 7919) & 0xff));
  // Each temporary stream is destroyed at the end of its statement, which flushes and closes the
  // file before the loader reads it.
  std::ofstream(junkBase + ".vert", std::ios::binary) << junk;
  std::ofstream(junkBase + ".frag", std::ios::binary) << junk;
  std::string printed = buildAndCapture(junkBase);
  EXPECT_EQ(printed.rfind("Shader compilation failed: 0\ncompiler_log: ", 0), 0u) << printed;
  EXPECT_NE(printed.find("Shader linking did not return true: 0\n"), std::string::npos);
}

TEST_F(ShaderProgramTest, RelinkKeepsTheProgramAndAppliesTheBinding) {
  ShaderProgram* program = nullptr;
  buildAndCapture(kFixtures + "two_outputs", &program);
  GLuint before = program->program;
  // A fragment-output binding takes effect only at the next link, so it must precede link().
  glBindFragDataLocation(program->program, 1, "out_color");
  testing::internal::CaptureStdout();
  program->link();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(program->program, before);
  // The query returns -1 for a name that is not an active output, so 1 confirms the binding.
  EXPECT_EQ(glGetFragDataLocation(program->program, "out_color"), 1);
}

}  // namespace
