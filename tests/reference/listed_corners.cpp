#include "reference/listed_corners.h"

#include "assets/mesh.h"

namespace {

// A short attribute array (a mesh built by hand) reads as zeros past its end, and w as 1.
void copyAttribute(const std::vector<float>& from, int corner, int size, std::vector<float>& to) {
  for (int i = 0; i < size; ++i) {
    const size_t at = static_cast<size_t>(corner) * size + i;
    to.push_back(at < from.size() ? from[at] : (size == 4 && i == 3 ? 1.0f : 0.0f));
  }
}

}  // namespace

IndexedVertices cornersAsListed(const Mesh& mesh) {
  IndexedVertices out;
  for (int corner = 0; corner < mesh.vertexCount; ++corner) {
    copyAttribute(mesh.positions, corner, 4, out.positions);
    copyAttribute(mesh.normals, corner, 3, out.normals);
    copyAttribute(mesh.texCoords, corner, 2, out.texCoords);
    copyAttribute(mesh.colours, corner, 3, out.colours);
    out.indices.push_back(static_cast<uint32_t>(corner));
  }
  return out;
}
