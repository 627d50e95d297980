/*
 * Unrolls a mesh into one vertex per corner, merging no duplicates, so index i names vertex i.
 */
#include "reference/listed_corners.h"

#include "assets/mesh.h"

namespace {

// A short attribute array (a mesh built by hand) reads as zeros past its end, and w as 1.
void copyAttribute(const std::vector<float>& from, int corner, int size, std::vector<float>& to) {
  for (int i = 0; i < size; ++i) {
    // With size 4 and 8 floats, corner 2 starts at 8, past the end, and becomes 0, 0, 0, 1.
    const size_t at = static_cast<size_t>(corner) * size + i;
    to.push_back(at < from.size() ? from[at] : (size == 4 && i == 3 ? 1.0f : 0.0f));
  }
}

}  // namespace

IndexedVertices cornersAsListed(const Mesh& mesh) {
  IndexedVertices out;
  const std::vector<float> gradients = IndexedVertices::cornerGradients(mesh);
  for (int corner = 0; corner < mesh.vertexCount; ++corner) {
    // Six floats per corner, U before V: corner 2 takes 12 to 14 and 15 to 17. Unlike the
    // attributes, these reads have no fallback past the end.
    const float* g = &gradients[6 * static_cast<size_t>(corner)];
    out.gradientsU.insert(out.gradientsU.end(), g, g + 3);
    out.gradientsV.insert(out.gradientsV.end(), g + 3, g + 6);
    copyAttribute(mesh.positions, corner, 4, out.positions);
    copyAttribute(mesh.normals, corner, 3, out.normals);
    copyAttribute(mesh.texCoords, corner, 2, out.texCoords);
    copyAttribute(mesh.colours, corner, 3, out.colours);
    out.indices.push_back(static_cast<uint32_t>(corner));
  }
  return out;
}
