// Every corner of a mesh as a vertex of its own, indexed 0, 1, 2, ...: the mesh exactly as listed, the
// reference for vertex arrays that share corners.
#pragma once

#include "assets/indexed_vertices.h"

IndexedVertices cornersAsListed(const Mesh& mesh);
