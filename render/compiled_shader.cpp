#include "render/compiled_shader.h"

GLuint uncompiledShader(GLenum type, const std::string& source) {
  GLuint shader = glCreateShader(type);
  const GLchar* text = source.c_str();
  const GLint length = static_cast<GLint>(source.size());
  glShaderSource(shader, 1, &text, &length);
  return shader;
}

void compileUnlessCompiled(GLuint shader) {
  GLint status = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
  if (status != GL_TRUE) glCompileShader(shader);
}

GLuint compiledShader(GLenum type, const std::string& source) {
  GLuint shader = uncompiledShader(type, source);
  glCompileShader(shader);
  GLint status = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
  if (status == GL_TRUE) return shader;
  glDeleteShader(shader);
  return 0;
}
