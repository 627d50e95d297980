// Feeds any bytes to the OBJ loader and its MTL reader, as a damaged or hand-edited model would. The
// input is an OBJ file, optionally followed by a line "#mtl-file" and the text of its material library;
// both are written to a scratch model folder as "fuzz.obj" and "fuzz.mtl", so the library is found when
// the OBJ part names it ("mtllib fuzz.mtl"). Each input is loaded twice, once with a collision model and
// once with random colours, as the game's meshes are. Beyond memory errors and undefined behaviour it
// checks what the renderer relies on: four arrays of exactly vertex-count length, w = 1 everywhere, and
// shared corners that give back every corner of the mesh bit for bit through its index.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "assets/indexed_vertices.h"
#include "assets/mesh.h"
#include "platform/config.h"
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

bool sameBits(const std::vector<float>& a, size_t aAt, const std::vector<float>& b, size_t bAt, size_t n) {
  return std::memcmp(&a[aAt], &b[bAt], n * sizeof(float)) == 0;
}

void checkSharedCorners(const Mesh& mesh) {
  const IndexedVertices v = IndexedVertices::shared(mesh);
  require(v.indices.size() == static_cast<size_t>(mesh.vertexCount));
  const size_t vertices = static_cast<size_t>(v.vertexCount());
  require(v.positions.size() == 4 * vertices && v.texCoords.size() == 2 * vertices);
  require(v.colours.size() == 3 * vertices);
  for (size_t corner = 0; corner < v.indices.size(); ++corner) {
    const size_t at = v.indices[corner];
    require(at < vertices);
    require(sameBits(v.positions, 4 * at, mesh.positions, 4 * corner, 4));
    require(sameBits(v.normals, 3 * at, mesh.normals, 3 * corner, 3));
    require(sameBits(v.texCoords, 2 * at, mesh.texCoords, 2 * corner, 2));
    require(sameBits(v.colours, 3 * at, mesh.colours, 3 * corner, 3));
  }
}

void load(bool collision, bool randomColours) {
  Mesh mesh("fuzz.obj", collision, randomColours);
  checkArrays(mesh);
  checkSharedCorners(mesh);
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
