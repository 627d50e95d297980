// The window, its render targets and the programs that draw a frame.
#pragma once

#include <GL/glew.h>

#include "assets/shader_program.h"
#include "platform/config.h"
#include "render/backdrop_last.h"
#include "render/face_culling.h"
#include "render/frame_uniforms.h"
#include "render/ghost_pass.h"
#include "render/kept_shadow_map.h"
#include "render/phong_locations.h"
#include "render/post_chain.h"
#include "render/resolution_scale.h"
#include "render/shader_variant.h"
#include "render/shadow_pass.h"
#include "render/solid_texel_depth.h"
#include "render/texture_facts.h"
#include "render/upscale.h"
#include "render/view_culling.h"

struct Scene;
struct FrameClock;
struct Camera;
struct SceneNode;
struct NodeCosts;

struct Renderer {
  // Opens the window with an OpenGL 3.2 core context, loads the entry points, creates the render targets,
  // the post-processing programs and the full-screen quad. False when no window or context could be had.
  bool init(int windowWidth, int windowHeight);

  // Draws one frame (shadow pass, scene pass, post-processing) and presents it; presenting polls events.
  void renderFrame();

  // How the scene pass reads a texture's texels within a mipmap level.
  enum class TexelRead {
    blended,            // the four nearest blended
    nearestWhenShrunk,  // without mipmaps, the nearest one where the image is drawn smaller than itself
    nearest,            // always the nearest one
  };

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
  GhostPass ghostPass;
  GLuint sceneColorTex = 0;
  GLuint copyTexB = 0;
  GLuint sceneFbo = 0;
  GLuint sceneDepthRb = 0;
  GLuint quadVao = 0;
  GLuint shadowFbo = 0;
  GLuint shadowDepthTex = 0;

  // Beyond the classic renderer: picks the 3D picture's scale from the configured mode and, in automatic
  // mode, from the time between the starts of successive frames on the GLFW timer.
  ResolutionScale resolution{config()};

  // The size the 3D picture is drawn at, the window's unless the resolution
  // is scaled. The shadow map, the scene and the post chain work at this size; at any other than the
  // window's the finished picture is stretched over the window, by the post chain's last pass where it can.
  int pictureWidth() const { return pictureWidth_; }
  int pictureHeight() const { return pictureHeight_; }

  // The speed-ups, for a look at what they did.
  const ViewCulling& viewCulling() const { return culling_; }
  const FaceCulling& faceCulling() const { return faceCulling_; }
  const ShaderVariant& litVariant() const { return lit_; }
  const ShaderVariant& selfLitVariant() const { return selfLit_; }
  const ShaderVariant& unbumpedVariant() const { return unbumped_; }
  const ShaderVariant& litUnshadowedVariant() const { return litUnshadowed_; }
  const ShaderVariant& unbumpedUnshadowedVariant() const { return unbumpedUnshadowed_; }
  const ShaderVariant& solidTexelsVariant() const { return solidTexels_.build; }
  const ShaderVariant& depthOnlyVariant() const { return depthOnly_; }
  const BackdropLast& backdropLast() const { return backdropLast_; }
  const FrameUniforms& frameUniforms() const { return frameUniforms_; }
  const PostChain& postChain() const { return postChain_; }
  const Upscale& upscale() const { return upscale_; }
  const KeptShadowMap& keptShadowMap() const { return keptShadows_; }

  // Set by the frame benchmark: each node's draw is measured into it. Null in the game.
  NodeCosts* nodeCosts = nullptr;

  // Something other than the shadow pass drew into the shadow map: the next frame draws it again.
  void forgetShadowMap() { keptShadows_.forget(); }

 private:
  bool openWindow();
  void printContextLines() const;
  void loadFramebufferEntryPoints() const;
  GLuint createColorTexture(int textureWidth, int textureHeight) const;
  void createShadowTarget();
  void createSceneTarget();
  void loadPostPrograms();
  void createQuad();
  void measureFrame();
  void fitPicture();
  void resizePicture(int newWidth, int newHeight);
  void sizeCopyTarget(int newWidth, int newHeight);

  // The frame.
  void scenePass(const Camera& lightCamera, GLuint target);
  void finishPicture(bool scaled);
  void drawNode(const SceneNode& node, const FaceCulling::Eye& eye);
  void blendIfSeeThrough(const SceneNode& node);
  void drawGhost();
  void drawNodeWith(ShaderVariant& variant, const SceneNode& node, const FaceCulling::Eye& eye);
  // The same, drawing only those `ranges` of the node's runs, which the view test has already kept.
  void drawNodeWith(ShaderVariant& variant, const SceneNode& node, const FaceCulling::Eye& eye,
                    const std::vector<VertexRange>* ranges);
  void bindSceneTexture(GLuint texture, GLint location, TexelRead read) const;

  int pictureWidth_ = 0;
  int pictureHeight_ = 0;
  double lastFrameStart_ = -1.0;  // GLFW time; negative before the first frame
  GLuint finishedFbo_ = 0;        // draws into copyTexB: the finished picture when it is scaled
  int copyWidth_ = 0;             // copyTexB's size
  int copyHeight_ = 0;
  PhongLocations phong_;
  ShaderVariant lit_{""};               // for lit nodes with a bump map
  ShaderVariant selfLit_{"SELF_LIT"};   // for nodes with neither diffuse nor specular light
  ShaderVariant unbumped_{"UNBUMPED"};  // for lit nodes whose bump image is plain white
  // The two lit builds again without the shadow read, for runs the light camera cannot see.
  ShaderVariant litUnshadowed_{"UNSHADOWED"};
  ShaderVariant unbumpedUnshadowed_{"UNBUMPED", "UNSHADOWED"};
  ShaderVariant depthOnly_{"DEPTH_ONLY"};  // for the ghost's depth, laid before its colour
  glm::mat4 lightClipFromWorld_{1.0f};     // the light camera's, this frame
  TextureFacts textures_;
  ViewCulling culling_;
  FaceCulling faceCulling_;
  SolidTexelDepth solidTexels_;
  BackdropLast backdropLast_;
  FrameUniforms frameUniforms_;
  ShadowPass shadowPass_;
  KeptShadowMap keptShadows_;
  PostChain postChain_;
  Upscale upscale_;
};
