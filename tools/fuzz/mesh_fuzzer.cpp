// Feeds any bytes to the OBJ loader and its MTL reader, as a damaged or hand-edited model would. The
// input is an OBJ file, optionally followed by a line "#mtl-file" and the text of its material library;
// both are written to a scratch model folder as "fuzz.obj" and "fuzz.mtl", so the library is found when
// the OBJ part names it ("mtllib fuzz.mtl"). Each input is loaded twice, once with a collision model and
// once with random colours, as the game's meshes are. Beyond memory errors and undefined behaviour it
// checks what the renderer relies on: four arrays of exactly vertex-count length, w = 1 everywhere.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/config.h"
#include "assets/mesh.h"
#include "tools/fuzz/fuzz_files.h"

namespace {

constexpr char kLibrarySeparator[] = "\n#mtl-file\n";

void require(bool condition) {
  if (!condition) std::abort();
}

void checkArrays(const Mesh& mesh) {
  const size_t count = static_cast<size_t>(mesh.vertexCount);
  require(mesh.vertexCount == 3 * mesh.faceCount);
  require(mesh.positions.size() == 4 * count && mesh.normals.size() == 3 * count);
  require(mesh.texCoords.size() == 2 * count && mesh.colours.size() == 3 * count);
  for (size_t n = 0; n < count; ++n) require(mesh.positions[4 * n + 3] == 1.0f);
}

void load(bool collision, bool randomColours) {
  Mesh mesh("fuzz.obj", collision, randomColours);
  checkArrays(mesh);
  require((mesh.collisionModel != nullptr) == collision);
  if (mesh.collisionModel) {
    // Placing the model and testing it against itself walks the whole tree the loader's triangles built.
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    mesh.collisionModel->setTransform(identity);
    mesh.collisionModel->collision(mesh.collisionModel);
  }
  delete mesh.collisionModel;  // the game keeps its meshes for the whole run; a fuzzer cannot
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find(kLibrarySeparator);
  const std::string obj = input.substr(0, split);
  const std::string mtl =
      split == std::string::npos ? std::string() : input.substr(split + sizeof kLibrarySeparator - 1);
  fuzz::writeScratchFile("fuzz.obj", reinterpret_cast<const uint8_t*>(obj.data()), obj.size());
  fuzz::writeScratchFile("fuzz.mtl", reinterpret_cast<const uint8_t*>(mtl.data()), mtl.size());
  config().modelFolder = fuzz::scratchFolder();
  load(true, false);
  load(false, true);
  return 0;
}
