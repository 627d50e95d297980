// The shadow pass: the scene's depth as the light camera sees it, into the shadow map. Nothing reads the
// colour a lit shadow pass would write, so only depth is drawn, with a program that computes nothing else.
#pragma once

#include <GL/glew.h>

#include <glm/glm.hpp>

struct Camera;
struct Scene;
struct ViewCulling;

struct ShadowPass {
  // Builds the depth program; it takes "in_position" at `positionLocation`, where the nodes' vertex
  // arrays feed the lit-scene program.
  void create(GLint positionLocation);
  bool built() const { return program_ != 0; }

  // Draws every node's depth into `shadowFbo`, whose depth attachment is `shadowDepthTex`.
  void draw(const Scene* scene, const Camera& lightCamera, GLuint shadowFbo, GLuint shadowDepthTex,
            ViewCulling& culling) const;

 private:
  GLuint program_ = 0;
  GLint transform_ = -1;
  GLint view_ = -1;
  GLint projection_ = -1;
};
