// One OBJ model as flat per-vertex arrays: every face corner is its own vertex, no index buffer (the GL
// vertex arrays share equal corners; see IndexedVertices).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/coldet/coldet.h"

struct Mesh {
  // Loads modelFolder + name (plain concatenation). Problems are printed; the mesh keeps what it could read.
  Mesh(const std::string& name, bool collision, bool randomColours);
  // Loads folder + name instead.
  Mesh(const std::string& folder, const std::string& name, bool collision, bool randomColours);
  // The same on any thread, with the problems held back in heldBack instead of printed, so that they can
  // be said in the order the game always said them.
  static Mesh* loadHeldBack(const std::string& folder, const std::string& name, bool collision,
                            bool randomColours);
  // Prints what loadHeldBack held back.
  void sayHeldBack();
  // Frees the normals, texture coordinates and colours: they feed only the GL vertex arrays, and once
  // those are built they would sit in memory for the whole race. The positions stay: view and face
  // culling and the lap progress read them while the game runs.
  void releaseDrawingAttributes();

  CollisionModel3D* collisionModel = nullptr;           // null when loaded without collision
  std::vector<float> positions;                         // 4 per vertex, w = 1
  std::vector<float> normals;                           // 3 per vertex
  std::vector<float> texCoords;                         // 2 per vertex
  std::vector<float> colours;                           // 3 per vertex
  std::map<std::string, std::vector<float>> materials;  // material name -> diffuse colour
  std::string folder;
  std::string file;  // the model file, within folder
  int positionCount = 0;
  int vertexCount = 0;  // 3 x face count
  int faceCount = 0;
  bool hasMaterialLibrary = false;
  bool collision = false;
  bool randomColours = false;
  std::string heldBack;  // problems met by loadHeldBack, not said yet
};
