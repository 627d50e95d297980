/*
 * Builds a GL program from two source files, putting off compilation until it is needed. The
 * constructor creates and attaches uncompiled shaders, then calls link, which hands the cache both
 * sources and compileOnce as a callback that runs only when no stored binary serves. Failures are
 * printed and control carries on, so callers get no error value.
 */
#include "assets/shader_program.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "assets/program_cache.h"
#include "platform/glfw2/glfw2.h"

namespace {

constexpr GLsizei kMaxLogLength = 1000;

// A file that cannot be opened and an empty one both give an empty string.
std::string readWholeFile(const std::string& path) {
  std::ifstream file(path);
  if (!file) return std::string();
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The compiler's reason for a failed compile. The ARB entry point is tried first; a core context may
// offer it without answering, and a compile error without its reason is no help, so the core call fills in.
std::string compilerLog(GLuint shader) {
  typedef void(GLAPIENTRY * InfoLogArb)(GLuint, GLsizei, GLsizei*, GLchar*);
  auto infoLogArb = reinterpret_cast<InfoLogArb>(glfw2::glfwGetProcAddress("glGetInfoLogARB"));
  // The zeroed extra byte keeps the text terminated even when the log fills the limit.
  char log[kMaxLogLength + 1] = {};
  GLsizei length = 0;
  if (infoLogArb) {
    infoLogArb(shader, kMaxLogLength, &length, log);
    glGetError();  // a core context rejects the ARB call with an error of its own; drop it
  }
  if (length <= 0 || log[0] == '\0') {
    length = 0;
    glGetShaderInfoLog(shader, kMaxLogLength, &length, log);
  }
  if (length < 0) length = 0;
  // The string below reads length bytes from log, so a reported length beyond the buffer must be
  // cut.
  if (length > kMaxLogLength) length = kMaxLogLength;
  return std::string(log, static_cast<size_t>(length));
}

GLuint createShader(const std::string& source, GLenum type) {
  const GLuint shader = uncompiledShader(type, source);
  if (shader == 0) std::printf("Could not create shader object.\n");
  return shader;
}

void compileShader(GLuint shader) {
  // Creation failed earlier and createShader has already said so.
  if (shader == 0) return;
  glCompileShader(shader);
  GLint status = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
  if (status == 1) return;
  std::printf("Shader compilation failed: %d\n", status);
  std::printf("compiler_log: %s", compilerLog(shader).c_str());
}

}  // namespace

ShaderProgram::ShaderProgram(const std::string& basePath) {
  vertexShader = createShader(readWholeFile(basePath + ".vert"), GL_VERTEX_SHADER);
  fragmentShader = createShader(readWholeFile(basePath + ".frag"), GL_FRAGMENT_SHADER);
  program = createCachedProgram();
  glAttachShader(program, vertexShader);
  glAttachShader(program, fragmentShader);
  link();
}

void ShaderProgram::link() {
  // The sources are read back from the shader objects, so no copies need keeping for a later link.
  linkThroughCache(program, sourceOf(vertexShader), sourceOf(fragmentShader), [this] { compileOnce(); });
  GLint status = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &status);
  if (status != 1) std::printf("Shader linking did not return true: %d\n", status);
}

void ShaderProgram::compileOnce() {
  if (compiled_) return;
  // Set whether or not compilation succeeds, so relinking neither repeats a failed compile nor
  // prints its log again.
  compiled_ = true;
  compileShader(vertexShader);
  compileShader(fragmentShader);
}

std::string sourceOf(GLuint shader) {
  GLint length = 0;
  glGetShaderiv(shader, GL_SHADER_SOURCE_LENGTH, &length);
  // The GL counts the terminating zero here but not in written: "abc" gives length 4 and written
  // 3, so a length of 1 means no text.
  if (length <= 1) return std::string();
  std::vector<GLchar> text(static_cast<size_t>(length));
  GLsizei written = 0;
  glGetShaderSource(shader, length, &written, text.data());
  return std::string(text.data(), static_cast<size_t>(written));
}

GLuint uncompiledShader(GLenum type, const std::string& source) {
  const GLuint shader = glCreateShader(type);
  if (shader == 0) return 0;
  const GLchar* text = source.c_str();
  const GLint length = static_cast<GLint>(source.size());
  // glShaderSource copies the text, so source need not outlive this call.
  glShaderSource(shader, 1, &text, &length);
  return shader;
}
