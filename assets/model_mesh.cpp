/*
 * Gathers triangles under named materials and turns them into OBJ and MTL text. Quads and appended
 * meshes go through addTriangle, so its sliver test and winding rule hold for them too. The text
 * is built whole in memory before a file is opened: three record tables number the positions,
 * texture coordinates and normals while the faces that refer to them are written. A triangle holds
 * its material as an index into this mesh's own list, which is why append has to translate it.
 */
#include "assets/model_mesh.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>

namespace {

constexpr double kSliverArea = 1e-12;

// Fixed-precision text of one number; a rounded negative zero is written as zero.
std::string number(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  std::string out = text;
  // At 5 decimals -0.000001 prints as "-0.00000" and loses its sign; "-0.10000" holds a 1 and
  // keeps it.
  if (out[0] == '-' && out.find_first_not_of("-0.") == std::string::npos) out.erase(0, 1);
  return out;
}

std::string triple(const glm::dvec3& v, int decimals) {
  return number(v.x, decimals) + " " + number(v.y, decimals) + " " + number(v.z, decimals);
}

// The exact bits of up to three numbers: equal values give equal text, so each is formatted only once.
struct ValueKey {
  double values[3] = {0.0, 0.0, 0.0};

  bool operator==(const ValueKey& other) const {
    // Comparing bits keeps 0.0 and -0.0 apart, which == would not; they still share one record,
    // because their text is the same.
    return std::memcmp(values, other.values, sizeof values) == 0;
  }
};

struct ValueKeyHash {
  size_t operator()(const ValueKey& key) const {
    uint64_t bits[3];
    std::memcpy(bits, key.values, sizeof bits);
    return std::hash<uint64_t>()(bits[0] * 0x9E3779B97F4A7C15ull ^ bits[1] * 0xC2B2AE3D27D4EB4Full ^ bits[2]);
  }
};

// Numbers each distinct record once, in order of first use (OBJ indices are 1-based). Different values
// may print alike: the text decides.
struct RecordTable {
  std::unordered_map<std::string, int> index;
  std::unordered_map<ValueKey, int, ValueKeyHash> byValue;
  std::string text;

  void reserve(size_t records) {
    index.reserve(records);
    byValue.reserve(records);
  }

  template <typename Format>
  int add(const char* keyword, const ValueKey& value, Format format) {
    auto known = byValue.find(value);
    if (known != byValue.end()) return known->second;
    std::string record = format();
    auto found = index.find(record);
    int at = 0;
    if (found != index.end()) {
      at = found->second;
    } else {
      // The table's size is the number of records written so far, so the first one gets 1, and
      // numbers follow the order of the lines in text.
      at = static_cast<int>(index.size()) + 1;
      index.emplace(record, at);
      text += keyword;
      text += record;
      text += '\n';
    }
    // Also remembers a value whose text was already there: 0.100001 and 0.100002 both print
    // "0.10000" at 5 decimals and get the same number.
    byValue.emplace(value, at);
    return at;
  }
};

}  // namespace

bool writeTextFile(const std::string& path, const std::string& text) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // The file is closed even after a short write, and the close counts too, since buffered bytes
  // may fail only then.
  return std::fclose(file) == 0 && ok;
}

int ModelMesh::material(const std::string& name, const glm::dvec3& diffuse) {
  // A name already present keeps its first diffuse colour; the one passed in is ignored.
  for (size_t i = 0; i < materials.size(); ++i)
    if (materials[i].name == name) return static_cast<int>(i);
  materials.push_back({name, diffuse});
  return static_cast<int>(materials.size()) - 1;
}

void ModelMesh::addTriangle(int mat, ModelVertex a, ModelVertex b, ModelVertex c) {
  glm::dvec3 facing = glm::cross(b.position - a.position, c.position - a.position);
  // The cross product is twice the area long; comparing squares spares the root.
  if (glm::dot(facing, facing) < kSliverArea * kSliverArea) return;
  // The three normals together decide the front side. Swapping b and c turns the winding round and
  // leaves a first.
  if (glm::dot(facing, a.normal + b.normal + c.normal) < 0.0) std::swap(b, c);
  triangles.push_back({mat, {a, b, c}});
}

void ModelMesh::addQuad(int mat, const ModelVertex& a, const ModelVertex& b, const ModelVertex& c,
                        const ModelVertex& d) {
  // Each half is tested by itself, so a quad with two equal corners can still give one triangle.
  addTriangle(mat, a, b, c);
  addTriangle(mat, a, c, d);
}

void ModelMesh::append(const ModelMesh& other, const glm::dmat4& transform) {
  // The inverse transpose keeps normals square to a surface scaled unevenly: doubling x turns (1,
  // 1, 0) into (0.5, 1, 0) before normalising. The transform must be invertible.
  glm::dmat3 normalMatrix = glm::transpose(glm::inverse(glm::dmat3(transform)));
  std::vector<int> materialMap;
  for (const ModelMaterial& m : other.materials) materialMap.push_back(material(m.name, m.diffuse));
  for (const ModelTriangle& t : other.triangles) {
    ModelVertex placed[3];
    for (int i = 0; i < 3; ++i) {
      placed[i] = t.corners[i];
      placed[i].position = glm::dvec3(transform * glm::dvec4(t.corners[i].position, 1.0));
      placed[i].normal = glm::normalize(normalMatrix * t.corners[i].normal);
    }
    // Winding is settled again after placing, so a mirroring transform does not leave faces inside
    // out.
    addTriangle(materialMap[t.material], placed[0], placed[1], placed[2]);
  }
}

std::string ModelMesh::objText(const std::string& base) const {
  RecordTable positions, uvs, normals;
  for (RecordTable* table : {&positions, &uvs, &normals}) table->reserve(triangles.size());
  std::string faces;
  faces.reserve(triangles.size() * 40);
  // One walk over the triangles per material groups its faces under a single usemtl line; a
  // material without triangles gets none, though mtlText still lists it.
  for (size_t m = 0; m < materials.size(); ++m) {
    bool used = false;
    for (const ModelTriangle& t : triangles) {
      if (t.material != static_cast<int>(m)) continue;
      if (!used) faces += "usemtl " + materials[m].name + "\n";
      used = true;
      faces += "f";
      for (const ModelVertex& v : t.corners) {
        int p = positions.add("v ", {{v.position.x, v.position.y, v.position.z}},
                              [&] { return triple(v.position, 5); });
        int u = uvs.add("vt ", {{v.uv.x, v.uv.y, 0.0}},
                        [&] { return number(v.uv.x, 5) + " " + number(v.uv.y, 5); });
        int n =
            normals.add("vn ", {{v.normal.x, v.normal.y, v.normal.z}}, [&] { return triple(v.normal, 4); });
        char corner[40];
        faces.append(corner, static_cast<size_t>(std::snprintf(corner, sizeof corner, " %d/%d/%d", p, u, n)));
      }
      faces += "\n";
    }
  }
  std::string obj = "# Harrowquill model, generated by tools/assetgen\n";
  obj += "mtllib " + base + ".mtl\n";
  obj += positions.text + uvs.text + normals.text + faces;
  return obj;
}

std::string ModelMesh::mtlText() const {
  std::string mtl = "# Harrowquill materials, generated by tools/assetgen\n";
  for (const ModelMaterial& m : materials) mtl += "newmtl " + m.name + "\nKd " + triple(m.diffuse, 4) + "\n";
  return mtl;
}

bool ModelMesh::write(const std::string& dir, const std::string& base) const {
  // The folder is joined as it stands, so it must end in its separator. If the OBJ fails, the MTL
  // is not tried.
  return writeTextFile(dir + base + ".obj", objText(base)) && writeTextFile(dir + base + ".mtl", mtlText());
}
