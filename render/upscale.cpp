#include "render/upscale.h"

#include "render/compiled_shader.h"

namespace {

const char* const kVertexSource = R"(#version 150 core
in vec4 in_position;
in vec2 in_texcoords;
out vec2 v_texcoords;
void main() {
  v_texcoords = in_texcoords;
  gl_Position = in_position;
}
)";

const char* const kFragmentSource = R"(#version 150 core
uniform sampler2D picture;
in vec2 v_texcoords;
out vec4 out_color;
void main() { out_color = vec4(textureLod(picture, v_texcoords, 0.0).rgb, 1.0); }
)";

}  // namespace

void Upscale::create() {
  program_ = glCreateProgram();
  const GLuint shaders[] = {compiledShader(GL_VERTEX_SHADER, kVertexSource),
                            compiledShader(GL_FRAGMENT_SHADER, kFragmentSource)};
  for (GLuint shader : shaders) glAttachShader(program_, shader);
  glBindAttribLocation(program_, 0, "in_position");
  glBindAttribLocation(program_, 1, "in_texcoords");
  glBindFragDataLocation(program_, 0, "out_color");
  glLinkProgram(program_);
  for (GLuint shader : shaders) glDeleteShader(shader);  // freed with the program
  pictureLocation_ = glGetUniformLocation(program_, "picture");
}

void Upscale::draw(GLuint picture, GLuint quadVao, int windowWidth, int windowHeight) {
  ++framesDrawn;
  GLint polygonMode[2] = {GL_FILL, GL_FILL};
  glGetIntegerv(GL_POLYGON_MODE, polygonMode);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  glDrawBuffer(GL_BACK);
  glViewport(0, 0, windowWidth, windowHeight);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glUseProgram(program_);
  glBindVertexArray(quadVao);
  glActiveTexture(GL_TEXTURE0 + picture);
  glBindTexture(GL_TEXTURE_2D, picture);
  glUniform1i(pictureLocation_, static_cast<GLint>(picture));
  glDrawArrays(GL_TRIANGLES, 0, 6);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(0);
  glUseProgram(0);
  glEnable(GL_DEPTH_TEST);
  glPolygonMode(GL_FRONT_AND_BACK, static_cast<GLenum>(polygonMode[0]));
}
