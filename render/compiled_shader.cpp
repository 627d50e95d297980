/*
 * Both functions rely on GL_COMPILE_STATUS, one to skip a needless compile, the other to decide
 * whether the new shader is kept.
 */
#include "render/compiled_shader.h"

#include "assets/shader_program.h"

void compileUnlessCompiled(GLuint shader) {
  GLint status = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
  if (status != GL_TRUE) glCompileShader(shader);
}

GLuint compiledShader(GLenum type, const std::string& source) {
  const GLuint shader = uncompiledShader(type, source);
  if (shader == 0) return 0;
  glCompileShader(shader);
  GLint status = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
  if (status == GL_TRUE) return shader;
  // The caller gets only 0, so the failed shader must be freed here.
  glDeleteShader(shader);
  return 0;
}
