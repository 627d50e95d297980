#include "render/renderer.h"

#include <algorithm>
#include <cstdio>

#include "platform/config.h"
#include "platform/glfw2/glfw2.h"
#include "render/texture_framebuffer.h"

namespace {

constexpr const char* kShaderFolder = "../Harrowquill2/shader/";

void checkFramebuffer(const char* message) {
  GLenum status = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
  if (status != GL_FRAMEBUFFER_COMPLETE_EXT) std::printf("%s%u\n", message, status);
}

// New, undefined RGBA contents of the given size; 0 x 0 holds no storage.
void sizeColorTexture(GLuint texture, int textureWidth, int textureHeight) {
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, textureWidth, textureHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
}

ShaderProgram* loadPostProgram(const char* name) {
  auto* program = new ShaderProgram(std::string(kShaderFolder) + name);
  glBindFragDataLocation(program->program, 0, "out_color");
  program->link();
  return program;
}

GLuint createArrayBuffer(const float* data, GLsizeiptr bytes) {
  GLuint buffer = 0;
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, bytes, data, GL_STATIC_DRAW);
  return buffer;
}

void pointAttribute(GLint location, GLint components) {
  if (location < 0) return;  // a program without this input; nothing to point
  glVertexAttribPointer(static_cast<GLuint>(location), components, GL_FLOAT, GL_FALSE, 0, nullptr);
  glEnableVertexAttribArray(static_cast<GLuint>(location));
}

}  // namespace

bool Renderer::init(int windowWidth, int windowHeight) {
  width = windowWidth;
  height = windowHeight;
  if (!openWindow()) return false;
  printContextLines();
  glewExperimental = GL_TRUE;  // core profile: GLEW must not judge entry points by the extension string
  GLenum glewStatus = glewInit();
  if (glewStatus != 0) std::printf("GLEW INIT ERROR %s", glewGetErrorString(glewStatus));

  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_TEXTURE_2D);  // refused by a core context; the error is dropped below
  loadFramebufferEntryPoints();

  sceneColorTex = createColorTexture(width, height);
  copyTexB = createColorTexture(0, 0);  // holds a picture only while it is scaled
  createShadowTarget();
  createSceneTarget();
  glGetError();
  glBindVertexArray =
      reinterpret_cast<PFNGLBINDVERTEXARRAYPROC>(glfw2::glfwGetProcAddress("glBindVertexArray"));
  glGenVertexArrays =
      reinterpret_cast<PFNGLGENVERTEXARRAYSPROC>(glfw2::glfwGetProcAddress("glGenVertexArrays"));

  loadPostPrograms();
  createQuad();
  pictureWidth_ = width;
  pictureHeight_ = height;
  postChain_.create(
      {bloomFilterProgram, bloomProgram, bloomVertProgram, mixProgram, radialBlurProgram, quadVao}, width,
      height);
  finishedFbo_ = framebufferFor(copyTexB);
  return true;
}

bool Renderer::openWindow() {
  if (!glfw2::glfwInit()) {
    std::printf("Could not initialise GLFW: no display to open the window on\n");
    return false;
  }
  glfw2::glfwOpenWindowHint(glfw2::hint::openglVersionMajor, 3);
  glfw2::glfwOpenWindowHint(glfw2::hint::openglVersionMinor, 2);
  glfw2::glfwOpenWindowHint(glfw2::hint::openglProfile, glfw2::profile::core);
  if (!glfw2::glfwOpenWindow(width, height, 0, 0, 0, 0, 24, 8, glfw2::mode::window)) {
    std::printf("Could not open a %d x %d window with an OpenGL 3.2 core context\n", width, height);
    return false;
  }
  // The world moves by the clock, not by the frame: frames that no display shows would only burn power
  // and tear the picture.
  glfw2::glfwSwapInterval(config().vsync ? 1 : 0);
  return true;
}

void Renderer::printContextLines() const {
  const GLubyte* version = glGetString(GL_VERSION);
  std::printf("OpenGL Version: %s\n", version ? reinterpret_cast<const char*>(version) : "");
  GLint profile = 0;
  glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
  if (profile == GL_CONTEXT_CORE_PROFILE_BIT)
    std::printf("Having a core-profile\n");
  else
    std::printf("Having a compatibility-profile\n");
}

// The framebuffer calls go through the EXT names, fetched from the window system rather than trusted
// to whatever glewInit found for them.
void Renderer::loadFramebufferEntryPoints() const {
  auto fetch = [](const char* name) { return glfw2::glfwGetProcAddress(name); };
  glGenFramebuffersEXT = reinterpret_cast<PFNGLGENFRAMEBUFFERSEXTPROC>(fetch("glGenFramebuffersEXT"));
  glBindFramebufferEXT = reinterpret_cast<PFNGLBINDFRAMEBUFFEREXTPROC>(fetch("glBindFramebufferEXT"));
  glFramebufferTexture2DEXT =
      reinterpret_cast<PFNGLFRAMEBUFFERTEXTURE2DEXTPROC>(fetch("glFramebufferTexture2DEXT"));
  glGenRenderbuffersEXT = reinterpret_cast<PFNGLGENRENDERBUFFERSEXTPROC>(fetch("glGenRenderbuffersEXT"));
  glBindRenderbufferEXT = reinterpret_cast<PFNGLBINDRENDERBUFFEREXTPROC>(fetch("glBindRenderbufferEXT"));
  glRenderbufferStorageEXT =
      reinterpret_cast<PFNGLRENDERBUFFERSTORAGEEXTPROC>(fetch("glRenderbufferStorageEXT"));
  glCheckFramebufferStatusEXT =
      reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC>(fetch("glCheckFramebufferStatusEXT"));
  glFramebufferRenderbufferEXT =
      reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC>(fetch("glFramebufferRenderbufferEXT"));
  glGenerateMipmapEXT = reinterpret_cast<PFNGLGENERATEMIPMAPEXTPROC>(fetch("glGenerateMipmapEXT"));
}

GLuint Renderer::createColorTexture(int textureWidth, int textureHeight) const {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  sizeColorTexture(texture, textureWidth, textureHeight);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  return texture;
}

// Depth only: the shadow pass writes no colour, and the scene pass reads level 0 alone, so neither a
// colour attachment nor a mipmap chain would ever be used; the latter would also cost a shader compile
// for the GL's mipmap drawing at every start.
void Renderer::createShadowTarget() {
  glGenTextures(1, &shadowDepthTex);
  glBindTexture(GL_TEXTURE_2D, shadowDepthTex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, width, height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE,
               nullptr);
  // Read by the scene pass as a shadow sampler: a filtered depth comparison in one tap.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glGenFramebuffersEXT(1, &shadowFbo);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, shadowFbo);
  glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D, shadowDepthTex, 0);
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  checkFramebuffer("Error creating shadowmapping FBO: ");
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
}

void Renderer::createSceneTarget() {
  glGenRenderbuffersEXT(1, &sceneDepthRb);
  glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, sceneDepthRb);
  glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT, width, height);
  glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
  glGenFramebuffersEXT(1, &sceneFbo);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, sceneFbo);
  glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, sceneColorTex, 0);
  glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                               sceneDepthRb);
  checkFramebuffer("Error creating FBO: ");
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
}

void Renderer::loadPostPrograms() {
  bloomProgram = loadPostProgram("bloom");
  bloomVertProgram = loadPostProgram("bloom_vert");
  bloomFilterProgram = loadPostProgram("bloomfilter");
  mixProgram = loadPostProgram("mixtextures");
  radialBlurProgram = loadPostProgram("radialblur");
  primitiveProgram = new ShaderProgram(std::string(kShaderFolder) + "primitiveshader");
}

void Renderer::createQuad() {
  static const float kColors[18] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  static const float kPositions[24] = {1,  1,  -1, 1, -1, 1,  -1, 1, -1, -1, -1, 1,
                                       -1, -1, -1, 1, 1,  -1, -1, 1, 1,  1,  -1, 1};
  static const float kTexCoords[12] = {1, 1, 0, 1, 0, 0, 0, 0, 1, 0, 1, 1};
  glGenVertexArrays(1, &quadVao);
  glBindVertexArray(quadVao);
  GLuint program = bloomProgram->program;
  createArrayBuffer(kColors, sizeof(kColors));
  pointAttribute(glGetAttribLocation(program, "in_color"), 3);
  createArrayBuffer(kPositions, sizeof(kPositions));
  pointAttribute(glGetAttribLocation(program, "in_position"), 4);
  createArrayBuffer(kTexCoords, sizeof(kTexCoords));
  pointAttribute(glGetAttribLocation(program, "in_texcoords"), 2);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindVertexArray(0);
}

// The time since the previous frame started: the whole loop's work, update and swap included. A timer
// set back (a new race starts it at zero) gives a negative time, which the controller ignores.
void Renderer::measureFrame() {
  const double now = glfw2::glfwGetTime();
  if (lastFrameStart_ >= 0.0) resolution.addFrame(static_cast<float>(now - lastFrameStart_));
  lastFrameStart_ = now;
}

void Renderer::fitPicture() {
  const float scale = resolution.scale();
  const int newWidth = scale >= 1.0f ? width : std::max(1, static_cast<int>(width * scale + 0.5f));
  const int newHeight = scale >= 1.0f ? height : std::max(1, static_cast<int>(height * scale + 0.5f));
  if (newWidth != pictureWidth_ || newHeight != pictureHeight_) resizePicture(newWidth, newHeight);
}

// The finished picture of a scaled frame waits in copyTexB to be stretched over the window only when the
// post chain cannot stretch it itself; otherwise the texture holds nothing.
void Renderer::sizeCopyTarget(int newWidth, int newHeight) {
  if (newWidth == copyWidth_ && newHeight == copyHeight_) return;
  copyWidth_ = newWidth;
  copyHeight_ = newHeight;
  sizeColorTexture(copyTexB, newWidth, newHeight);
}

// The render targets take the picture's size; at the window's size they are as start-up made them.
void Renderer::resizePicture(int newWidth, int newHeight) {
  pictureWidth_ = newWidth;
  pictureHeight_ = newHeight;
  sizeColorTexture(sceneColorTex, newWidth, newHeight);
  sizeCopyTarget(0, 0);  // sized again by the first frame that needs it
  glBindTexture(GL_TEXTURE_2D, shadowDepthTex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, newWidth, newHeight, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_BYTE, nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, sceneDepthRb);
  glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT, newWidth, newHeight);
  glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
  postChain_.resize(newWidth, newHeight);
  keptShadows_.forget();
}
