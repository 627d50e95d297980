// The window, its render targets and the programs that draw a frame.
#pragma once

#include <GL/glew.h>

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "assets/shader_program.h"
#include "render/ghost_pass.h"
#include "render/mesh_chunks.h"
#include "scene/matrix.h"

struct Scene;
struct FrameClock;
struct Camera;
struct SceneNode;
struct Mesh;

// Where the lit-scene program takes its inputs; looked up once, since the program never changes.
struct PhongLocations {
  GLuint program = 0;  // the program these belong to
  GLint transform = -1;
  GLint view = -1;
  GLint transposedInverseTransform = -1;
  GLint projection = -1;
  GLint lightMatrix = -1;
  GLint lightProjection = -1;
  GLint inverseView = -1;
  GLint lightCount = -1;
  GLint lightIntensity = -1;
  GLint ambient = -1;
  GLint diffuse = -1;
  GLint specular = -1;
  GLint shininess = -1;
  GLint colorTexture = -1;
  GLint bumpTexture = -1;
  GLint shadowMap = -1;
  std::vector<GLint> indexedLightPositions;
  std::vector<GLint> indexedLightIntensities;
};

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
  // Self-lit nodes are drawn with the lit-scene program built without its lighting; the picture is the
  // same. Tests turn this off to compare.
  bool selfLitVariant = true;
  bool builtSelfLitVariant() const { return selfLitProgram_ != 0; }
  // The glow passes run at a quarter of the width and height when the picture divides into whole 4 x 4
  // blocks (the same result); tests turn this off to compare.
  bool glowOnGridAllowed = true;
  // The scene and shadow passes leave out runs of triangles wholly outside the view; tests turn this off
  // to compare.
  bool skipUnseenTriangles = true;
  float speed = 0.0f;  // radial-blur strength, the vehicle's speed after the previous update
  GhostPass ghostPass;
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

  // The frame.
  enum class Pass { scene, shadow };
  void shadowPass(const Camera& lightCamera);
  void createShadowDepthProgram();
  void createShadowCache();
  bool shadowCacheHolds(const std::vector<SceneNode*>& nodes) const;
  void noteMovingNodes(const std::vector<SceneNode*>& nodes);
  void rebuildShadowCache(const std::vector<SceneNode*>& nodes, const glm::mat4& clipFromWorld);
  void drawDepth(const SceneNode& node, const glm::mat4& clipFromWorld);
  void scenePass(const Camera& lightCamera);
  void drawNode(const SceneNode& node, const Camera& viewer, const Camera& lightCamera,
                const glm::mat4& clipFromWorld, Pass pass);
  static glm::mat4 clipFromWorldOf(const Camera& viewer);
  void drawTriangles(const SceneNode& node, const glm::mat4& clipFromWorld);
  void bindSceneTexture(GLuint texture, GLint location, Pass pass) const;
  GLuint programFor(const SceneNode& node);
  static void findLocations(PhongLocations& cache, GLuint program, size_t lightCount);
  void postProcess();
  void createPostTargets();
  void drawQuad(const ShaderProgram& program, GLuint tex, GLuint tex2) const;
  void buildMipmapsUpTo(GLuint texture, GLint level) const;
  GLuint glowOnGrid();
  GLuint glowAtFullSize();
  void speedBlurIntoWindow(GLuint mixed);

  PhongLocations phong_;
  PhongLocations selfLit_;
  GLuint selfLitProgram_ = 0;  // built from phongProgram on first use; 0 when that failed
  GLuint selfLitBase_ = 0;
  std::unordered_map<const Mesh*, MeshChunks> chunks_;  // made on a mesh's first draw
  // The shadow pass writes depth only, and keeps the depth of nodes that stood still in a cache.
  GLuint shadowDepthProgram_ = 0;
  GLint shadowDepthTransform_ = -1;
  GLint shadowDepthView_ = -1;
  GLint shadowDepthProjection_ = -1;
  GLuint shadowCacheFbo_ = 0;
  GLuint shadowCacheTex_ = 0;
  std::vector<const SceneNode*> cachedNodes_;  // drawn into the cache, with the matrices below
  std::vector<Matrix4> cachedModels_;
  std::vector<const SceneNode*> lastNodes_;  // every node and its matrix in the previous frame
  std::vector<Matrix4> lastModels_;
  std::unordered_set<const SceneNode*> movingNodes_;  // never cached again
  GLuint copyFboA_ = 0;  // the post passes render straight into the copy textures through these
  GLuint copyFboB_ = 0;
  GLuint glowFboA_ = 0;  // and the glow passes into their mipmap level 2, where the picture allows
  GLuint glowFboB_ = 0;
};
