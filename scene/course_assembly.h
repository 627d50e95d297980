// Builds the whole world once at start-up: textures, the scene with its camera and two lights, the
// 21 nodes in their groups, the scooter's wiring, and one vertex array per node.
#pragma once

#include <vector>

struct Scene;
struct ShaderProgram;
struct SceneNode;
struct IndexedVertices;

// GL names of the course's textures: white, checker, then the image files in their fixed order.
struct CourseTextures {
  unsigned int white = 0;
  unsigned int checker = 0;
  std::vector<unsigned int> images;

  // The name of the texture made from file; white for a file that is not among the images.
  unsigned int image(const char* file) const;
};

// Starts loading the course's models on a worker thread; the scene built later takes them from there.
// Needs the configuration (the model folder) and nothing else. finishLoadingCourseModels waits for the
// worker, for a start that ends before the scene is built.
void startLoadingCourseModels();
void finishLoadingCourseModels();

// Creates the 29 textures in their fixed order. Needs the window's context and ilInit.
CourseTextures createCourseTextures();

// The scene with its camera, lights, nodes, groups and the scooter's wiring; no GL work, so tests can
// build the world from their own models with textures left at 0.
Scene* buildCourseScene(const CourseTextures& textures, int windowWidth, int windowHeight);

// All of the above plus the vertex arrays. Needs the window's context and the lit-scene program (its
// attribute locations feed the vertex arrays).
Scene* assembleCourse(const ShaderProgram& phong, int windowWidth, int windowHeight);

// Gives every node its own vertex array with four buffers filled from its mesh, fed to the lit-scene
// program's inputs, and an index buffer with one index per corner of the mesh, in the mesh's order; the
// corners that a model lists more than once are shared.
void createVertexArrays(const Scene& scene, const ShaderProgram& phong);

// Once every vertex array is built: frees what only building them needed (see
// Mesh::releaseDrawingAttributes). Vertex arrays cannot be built from the meshes after this.
void releaseDrawingAttributes(const Scene& scene);

// One node's vertex array from the given vertices.
void createVertexArray(SceneNode& node, const IndexedVertices& vertices, const ShaderProgram& phong);
