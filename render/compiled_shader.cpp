#include "render/compiled_shader.h"

#include <vector>

GLuint compiledShader(GLenum type, const std::string& source) {
  GLuint shader = glCreateShader(type);
  const GLchar* text = source.c_str();
  const GLint length = static_cast<GLint>(source.size());
  glShaderSource(shader, 1, &text, &length);
  glCompileShader(shader);
  GLint status = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
  if (status == GL_TRUE) return shader;
  glDeleteShader(shader);
  return 0;
}

std::string sourceOf(GLuint shader) {
  GLint length = 0;
  glGetShaderiv(shader, GL_SHADER_SOURCE_LENGTH, &length);
  if (length <= 1) return std::string();
  std::vector<GLchar> text(static_cast<size_t>(length));
  GLsizei written = 0;
  glGetShaderSource(shader, length, &written, text.data());
  return std::string(text.data(), static_cast<size_t>(written));
}
