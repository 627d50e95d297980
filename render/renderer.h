// The window, its render targets and the programs that draw a frame.
#pragma once

#include <GL/glew.h>

#include "assets/shader_program.h"

struct Scene;
struct FrameClock;
struct Camera;
struct SceneNode;

struct Renderer {
  // Opens the window with an OpenGL 3.2 core context, loads the entry points, creates the render targets,
  // the post-processing programs and the full-screen quad. False when no window or context could be had.
  bool init(int windowWidth, int windowHeight);

  // Draws one frame (shadow pass, scene pass, post-processing) and presents it; presenting polls events.
  void renderFrame();

  int width = 0;
  int height = 0;
  Scene* scene = nullptr;
  ShaderProgram* phongProgram = nullptr;
  FrameClock* frameClock = nullptr;
  ShaderProgram* bloomProgram = nullptr;
  ShaderProgram* bloomVertProgram = nullptr;
  ShaderProgram* bloomFilterProgram = nullptr;
  ShaderProgram* mixProgram = nullptr;
  ShaderProgram* radialBlurProgram = nullptr;
  ShaderProgram* primitiveProgram = nullptr;
  float speed = 0.0f;  // radial-blur strength, the vehicle's speed after the previous update
  GLuint bloomColorTex = 0;
  GLuint sceneColorTex = 0;
  GLuint shadowColorTex = 0;
  GLuint copyTexA = 0;
  GLuint copyTexB = 0;
  GLuint sceneFbo = 0;
  GLuint bloomFbo = 0;
  GLuint sceneDepthRb = 0;
  GLuint quadVao = 0;
  GLuint shadowFbo = 0;
  GLuint shadowDepthTex = 0;

 private:
  bool openWindow();
  void printContextLines() const;
  void loadFramebufferEntryPoints() const;
  GLuint createColorTexture() const;
  void createShadowTarget();
  void createSceneTarget();
  void loadPostPrograms();
  void createBloomTarget();
  void createQuad();
};
