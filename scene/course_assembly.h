// Builds the whole world once at start-up: textures, the scene with its camera and two lights, the
// 21 nodes in their groups, the scooter's wiring, and one vertex array per node.
#pragma once

struct Scene;
struct ShaderProgram;

// Needs the window's context and the lit-scene program (its attribute locations feed the vertex arrays).
Scene* assembleCourse(const ShaderProgram& phong, int windowWidth, int windowHeight);

// Gives every node its own vertex array with four buffers filled from its mesh, fed to the lit-scene
// program's inputs.
void createVertexArrays(const Scene& scene, const ShaderProgram& phong);
