/*
 * Derives builds of a linked program by putting #define lines into its fragment source and linking
 * that with the same vertex shader. ShaderVariant keeps one build at a time, keyed by base program
 * and light count, and hands out the base program when there is none.
 */
#include "render/shader_variant.h"

#include <vector>

#include "assets/program_cache.h"
#include "assets/shader_program.h"
#include "render/compiled_shader.h"

namespace {

// The macros go right after the version line, which must stay first.
std::string withMacros(const std::string& source, const std::vector<std::string>& macros) {
  std::string lines;
  for (const std::string& macro : macros) lines += "#define " + macro + "\n";
  // For "#version 150\nvoid ..." the newline is at index 12, so the macros go in at 13.
  if (source.rfind("#version", 0) != 0) return lines + source;
  const size_t versionEnd = source.find('\n');
  if (versionEnd == std::string::npos) return source + "\n" + lines;
  return source.substr(0, versionEnd + 1) + lines + source.substr(versionEnd + 1);
}

void copyAttributeLocations(GLuint from, GLuint to) {
  GLint count = 0;
  glGetProgramiv(from, GL_ACTIVE_ATTRIBUTES, &count);
  for (GLint i = 0; i < count; ++i) {
    GLchar name[256] = {};
    GLint size = 0;
    GLenum type = 0;
    glGetActiveAttrib(from, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type, name);
    const GLint location = glGetAttribLocation(from, name);
    // Built-in inputs such as gl_VertexID report location -1 and cannot be bound. A binding counts
    // only from the next link, so this must run before it.
    if (location >= 0) glBindAttribLocation(to, static_cast<GLuint>(location), name);
  }
}

}  // namespace

GLuint buildShaderVariant(GLuint baseProgram, GLuint vertexShader, const std::string& fragmentSource,
                          const std::vector<std::string>& macros) {
  GLint linked = GL_FALSE;
  glGetProgramiv(baseProgram, GL_LINK_STATUS, &linked);
  // Locations can be read only from a linked program.
  if (linked != GL_TRUE) return 0;
  const std::string variantSource = withMacros(fragmentSource, macros);
  const GLuint fragment = uncompiledShader(GL_FRAGMENT_SHADER, variantSource);
  const GLuint program = createCachedProgram();
  glAttachShader(program, vertexShader);
  glAttachShader(program, fragment);
  glDeleteShader(fragment);  // freed with the program
  copyAttributeLocations(baseProgram, program);
  const GLint output = glGetFragDataLocation(baseProgram, "out_color");
  if (output >= 0) glBindFragDataLocation(program, static_cast<GLuint>(output), "out_color");
  // The base program may have come from the cache with its vertex shader never compiled.
  linkThroughCache(program, sourceOf(vertexShader), variantSource, [&] {
    compileUnlessCompiled(vertexShader);
    glCompileShader(fragment);
  });
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (linked == GL_TRUE) return program;
  glDeleteProgram(program);
  return 0;
}

bool ShaderVariant::buildsFor(const ShaderProgram& phong, int lightCount) {
  // Failures are kept too: the same pair returns false without another compile.
  if (base_ == phong.program && lightCount_ == lightCount) return program_ != 0;
  // Names handed out earlier die here, so callers must ask again after a change.
  if (program_) glDeleteProgram(program_);
  program_ = 0;
  base_ = phong.program;
  lightCount_ = lightCount;
  const std::string source = sourceOf(phong.fragmentShader);
  for (const std::string& macro : macros_)
    if (source.find(macro) == std::string::npos) return false;
  // With three lights this becomes "#define LIGHT_COUNT 3". The search above skips this macro, so
  // a shader that never mentions it still builds.
  std::vector<std::string> macros{"LIGHT_COUNT " + std::to_string(lightCount)};
  macros.insert(macros.end(), macros_.begin(), macros_.end());
  program_ = buildShaderVariant(phong.program, phong.vertexShader, source, macros);
  return program_ != 0;
}

GLuint ShaderVariant::programFor(const ShaderProgram& phong, int lightCount) {
  if (!buildsFor(phong, lightCount)) return phong.program;
  ++nodesDrawn;
  return program_;
}
