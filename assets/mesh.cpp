// Two passes over the OBJ file: the first counts faces and positions (and reads the material library) so
// that the vertex arrays are allocated once at their final size; the second fills them.
#include "assets/mesh.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assets/word_reader.h"
#include "platform/config.h"

namespace {

// Keeps 3 x face count inside an int.
constexpr int kMaxFaces = INT_MAX / 3;
constexpr int kMaxPositions = INT_MAX / 3;
// The classic generator's range: RAND_MAX where it is 32767, the top bits of a wider one elsewhere.
constexpr int kRandomColourMax = 32767;
// Before the first usemtl statement there is no current colour, and a usemtl may name a material the
// library does not define (or the library may be lost): such corners show plain white.
const std::vector<float> kWhite = {1.0f, 1.0f, 1.0f};
// Normal of a corner that gives none, when the face is too thin to have a direction of its own.
constexpr float kUp[3] = {0.0f, 1.0f, 0.0f};

// Where a mesh loaded by loadHeldBack puts what it would have printed.
thread_local std::string* heldBackReport = nullptr;

// Says a problem now, or holds it back for the mesh's taker.
void say(const char* format, ...) __attribute__((format(printf, 1, 2)));
void say(const char* format, ...) {
  va_list args, again;
  va_start(args, format);
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string line(static_cast<size_t>(std::max(length, 0)) + 1, '\0');
  std::vsnprintf(line.data(), line.size(), format, again);
  va_end(again);
  line.pop_back();
  if (heldBackReport)
    *heldBackReport += line;
  else
    std::fputs(line.c_str(), stdout);
}

// The whole file, or false (after the message) when it cannot be opened.
bool readTextFile(const std::string& path, std::string& contents) {
  FILE* file = std::fopen(path.c_str(), "r");
  if (!file) {
    say("Error opening file %s\n", path.c_str());
    return false;
  }
  // Reserving the size up front spares copies on big floor models. Only a regular file has a size to trust:
  // a directory opens too, and may claim any size.
  struct stat info {};
  if (fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    contents.reserve(static_cast<size_t>(info.st_size));
  }
  char chunk[1 << 16];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) contents.append(chunk, got);
  std::fclose(file);
  return true;
}

// Statements the loader cannot follow without reading past a list: each is said in one line, then
// dropped. A damaged file may hold a million of them; past the first few, one closing line counts the rest.
struct SkipReport {
  static constexpr int kMaxLines = 20;

  explicit SkipReport(const std::string& file) : path(file) {}

  void add(const char* statement, WordReader& in, size_t position, const std::string& reason) {
    if (++count > kMaxLines) return;
    say("Skipped %s in %s line %d: %s\n", statement, path.c_str(), in.lineAt(position), reason.c_str());
  }
  void finish() const {
    if (count > kMaxLines) say("Skipped %d more statements in %s\n", count - kMaxLines, path.c_str());
  }

  std::string path;
  int count = 0;
};

// Materials that usemtl statements name but the library does not define, said in one line per file
// once the file is read, so that a lost or misnamed .mtl shows without a line per face.
struct UndefinedMaterials {
  static constexpr size_t kMaxNamed = 5;

  explicit UndefinedMaterials(const std::string& file) : path(file) {}

  // Once per name.
  void add(const std::string& name) {
    if (names.size() < kMaxNamed) names.push_back(name);
    ++count;
  }
  void finish() const {
    if (count == 0) return;
    std::string list;
    for (const std::string& name : names) list += (list.empty() ? "" : ", ") + ("\"" + name + "\"");
    if (count > names.size()) list += " and " + std::to_string(count - names.size()) + " more";
    say("Materials not defined for %s, drawn white: %s\n", path.c_str(), list.c_str());
  }

  std::string path;
  std::vector<std::string> names;  // the first few, in the order first used
  size_t count = 0;
};

// ---- Material library ----

// "Kd r g b": the diffuse colour of the current material.
void readDiffuse(Mesh& mesh, WordReader& in, const std::string& current, SkipReport& skipped) {
  const size_t start = in.wordStart();
  float rgb[3] = {0.0f, 0.0f, 0.0f};
  (void)(in.readFloat(rgb[0]) && in.readFloat(rgb[1]) && in.readFloat(rgb[2]));
  auto entry = mesh.materials.find(current);
  if (entry == mesh.materials.end() || entry->second.size() < 3) {
    skipped.add("Kd", in, start, "no material entry with three values (newmtl missing?)");
  } else {
    std::copy(rgb, rgb + 3, entry->second.begin());
  }
  in.readLine();
}

void readMaterialLibrary(Mesh& mesh, const std::string& path) {
  std::string contents;
  if (!readTextFile(path, contents)) return;
  WordReader in(std::move(contents));
  SkipReport skipped(path);
  std::string current;
  std::string_view word;
  while (in.readWord(word)) {
    if (word[0] == 'K' && word.size() > 1 && word[1] == 'd') {
      readDiffuse(mesh, in, current, skipped);
    } else if (word[0] == 'n') {
      current = nameFromLine(in.readLine());
      mesh.materials[current] = {0.0f, 0.0f, 0.0f};
    } else {
      in.readLine();
    }
  }
  skipped.finish();
}

// ---- Counting pass ----

void countStatements(Mesh& mesh, const std::string& path) {
  std::string contents;
  if (!readTextFile(path, contents)) return;
  WordReader in(std::move(contents));
  std::string_view word;
  while (in.readWord(word)) {
    switch (word[0]) {
      case 'f':
        if (mesh.faceCount < kMaxFaces) {
          mesh.faceCount += 1;
          mesh.vertexCount += 3;
        }
        break;
      case 'm':
        mesh.hasMaterialLibrary = true;
        readMaterialLibrary(mesh, mesh.folder + nameFromLine(in.readLine()));
        break;
      case 'v':
        if (word == "v" && mesh.positionCount < kMaxPositions) mesh.positionCount += 1;
        break;
      default:
        in.readLine();
    }
  }
}

// ---- Reading pass ----

// What the reading pass has met so far, and what faces index into.
struct Lists {
  std::vector<float> positions;      // 3 per "v"
  std::vector<float> normals;        // 3 per "vn"
  std::vector<float> texCoords;      // 2 per "vt"
  std::vector<float> randomColours;  // 3 per counted position
  const std::vector<float>* colour = &kWhite;
};

// One face corner as written: "v", "v/t", "v//n" or "v/t/n"; indices are 1-based, negative when relative.
struct Corner {
  long long position = 0;
  long long texCoord = 0;
  long long normal = 0;
  bool hasTexCoord = false;
  bool hasNormal = false;
};

// Seeds the process-wide generator and draws the colours one position after another, each channel
// relative to the ones before it, as the game always has.
std::vector<float> drawRandomColours(int positionCount, bool wanted) {
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  std::vector<float> colours;
  if (!wanted) return colours;
  colours.reserve(3 * static_cast<size_t>(positionCount));
  auto draw = [] {
    const int r = std::rand() / (RAND_MAX / (kRandomColourMax + 1) + 1);
    return static_cast<float>(r) / static_cast<float>(kRandomColourMax);
  };
  for (int i = 0; i < positionCount; ++i) {
    const float u1 = draw();
    const float u2 = draw();
    const float u3 = draw();
    const float c1 = u1;
    const float c2 = u2 - c1;
    const float c3 = u3 - c2 - c1;
    colours.insert(colours.end(), {c1, c2, c3});
  }
  return colours;
}

// "%f %f %f" (or two): stops at the first number that is not there; missing ones read as 0.
void appendFloats(WordReader& in, std::vector<float>& list, int count) {
  bool reading = true;
  for (int i = 0; i < count; ++i) {
    float value = 0.0f;
    reading = reading && in.readFloat(value);
    list.push_back(reading ? value : 0.0f);
  }
}

void readVertexStatement(std::string_view word, WordReader& in, Lists& lists) {
  if (word == "v") {
    appendFloats(in, lists.positions, 3);
  } else if (word.size() > 1 && word[1] == 'n') {
    appendFloats(in, lists.normals, 3);
  } else if (word.size() > 1 && word[1] == 't') {
    appendFloats(in, lists.texCoords, 2);
  }
}

bool readCorner(WordReader& in, Corner& corner) {
  if (!in.readInteger(corner.position)) return false;
  if (!in.skip('/')) return true;
  if (in.atNumber()) corner.hasTexCoord = in.readInteger(corner.texCoord);
  if (!in.skip('/')) return true;
  if (in.atNumber()) corner.hasNormal = in.readInteger(corner.normal);
  return true;
}

// Empty when index (1-based) names one of the count entries read so far, else why not.
std::string checkIndex(long long index, size_t count, const char* list) {
  if (index < 0) return std::string("relative ") + list + " index " + std::to_string(index);
  if (index == 0) return std::string(list) + " index 0";
  if (static_cast<unsigned long long>(index) > count) {
    return std::string(list) + " index " + std::to_string(index) + " out of range (" + std::to_string(count) +
           " read)";
  }
  return std::string();
}

std::string checkFace(const Mesh& mesh, size_t next, const Corner (&corners)[3], const Lists& lists) {
  if (next + 3 > static_cast<size_t>(mesh.vertexCount)) return "more faces than the file held when counted";
  for (const Corner& c : corners) {
    std::string reason = checkIndex(c.position, lists.positions.size() / 3, "position");
    if (reason.empty() && c.hasTexCoord)
      reason = checkIndex(c.texCoord, lists.texCoords.size() / 2, "texture");
    if (reason.empty() && c.hasNormal) reason = checkIndex(c.normal, lists.normals.size() / 3, "normal");
    if (reason.empty() && mesh.randomColours) {
      reason = checkIndex(c.position, lists.randomColours.size() / 3, "random colour");
    }
    if (!reason.empty()) return reason;
  }
  return std::string();
}

// Unit normal of the triangle, for corners that give none.
void faceNormal(const float* a, const float* b, const float* c, float* normal) {
  const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const float e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                      e1[0] * e2[1] - e1[1] * e2[0]};
  const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  const bool usable = std::isfinite(length) && length > 0.0f;
  for (int i = 0; i < 3; ++i) normal[i] = usable ? n[i] / length : kUp[i];
}

void writeCorner(Mesh& mesh, size_t n, const Corner& c, const Lists& lists, const float* normalOfFace) {
  const size_t p = 3 * static_cast<size_t>(c.position - 1);
  for (size_t i = 0; i < 3; ++i) mesh.positions[4 * n + i] = lists.positions[p + i];
  mesh.positions[4 * n + 3] = 1.0f;
  if (c.hasTexCoord) {
    const size_t t = 2 * static_cast<size_t>(c.texCoord - 1);
    for (size_t i = 0; i < 2; ++i) mesh.texCoords[2 * n + i] = lists.texCoords[t + i];
  }
  const float* normal = normalOfFace;
  if (c.hasNormal) normal = &lists.normals[3 * static_cast<size_t>(c.normal - 1)];
  for (size_t i = 0; i < 3; ++i) mesh.normals[3 * n + i] = normal[i];
  const float* colour = mesh.randomColours ? &lists.randomColours[p] : lists.colour->data();
  for (size_t i = 0; i < 3; ++i) mesh.colours[3 * n + i] = colour[i];
}

// "f v/t/n v/t/n v/t/n": writes vertices next .. next + 2. Whatever follows the third corner is left for
// the word loop, so a fourth corner ends up skipped with the rest of its line.
void readFace(Mesh& mesh, WordReader& in, size_t next, const Lists& lists, SkipReport& skipped) {
  const size_t start = in.wordStart();
  Corner corners[3];
  int read = 0;
  while (read < 3 && readCorner(in, corners[read])) ++read;
  const std::string reason = read < 3 ? "fewer than three corners" : checkFace(mesh, next, corners, lists);
  if (!reason.empty()) {
    skipped.add("face", in, start, reason);
    return;
  }
  float normal[3];
  faceNormal(&lists.positions[3 * static_cast<size_t>(corners[0].position - 1)],
             &lists.positions[3 * static_cast<size_t>(corners[1].position - 1)],
             &lists.positions[3 * static_cast<size_t>(corners[2].position - 1)], normal);
  for (size_t i = 0; i < 3; ++i) writeCorner(mesh, next + i, corners[i], lists, normal);
  if (mesh.collisionModel) {
    const float* p = &mesh.positions[4 * next];
    mesh.collisionModel->addTriangle(p, p + 4, p + 8);
  }
}

// A name the library does not define still gets the empty entry the format gives it, but its faces are
// drawn white and kept for collision, as those before the first usemtl are: a lost .mtl must not take a
// floor away from under the scooter.
void useMaterial(Mesh& mesh, const std::string& name, Lists& lists, UndefinedMaterials& undefined) {
  const auto [entry, firstUse] = mesh.materials.try_emplace(name);
  if (entry->second.size() >= 3) {
    lists.colour = &entry->second;
    return;
  }
  lists.colour = &kWhite;
  if (firstUse) undefined.add(name);
}

void readGeometry(Mesh& mesh, const std::string& path) {
  std::string contents;
  if (!readTextFile(path, contents)) return;
  Lists lists;
  lists.randomColours = drawRandomColours(mesh.positionCount, mesh.randomColours);
  lists.positions.reserve(3 * static_cast<size_t>(mesh.positionCount));
  WordReader in(std::move(contents));
  SkipReport skipped(path);
  UndefinedMaterials undefined(path);
  size_t next = 0;
  std::string_view word;
  while (in.readWord(word)) {
    switch (word[0]) {
      case 'v':
        readVertexStatement(word, in, lists);
        break;
      case 'u':
        useMaterial(mesh, nameFromLine(in.readLine()), lists, undefined);
        break;
      case 'f':
        readFace(mesh, in, next, lists, skipped);
        next += 3;
        break;
      default:
        in.readLine();
    }
  }
  skipped.finish();
  undefined.finish();
}

void allocateVertices(Mesh& mesh) {
  const size_t count = static_cast<size_t>(mesh.vertexCount);
  mesh.positions.assign(4 * count, 0.0f);
  for (size_t n = 0; n < count; ++n) mesh.positions[4 * n + 3] = 1.0f;
  mesh.normals.assign(3 * count, 0.0f);
  mesh.texCoords.assign(2 * count, 0.0f);
  mesh.colours.assign(3 * count, 0.0f);
}

}  // namespace

Mesh::Mesh(const std::string& name, bool withCollision, bool withRandomColours)
    : Mesh(config().modelFolder, name, withCollision, withRandomColours) {}

Mesh::Mesh(const std::string& fromFolder, const std::string& name, bool withCollision, bool withRandomColours)
    : folder(fromFolder), file(name), collision(withCollision), randomColours(withRandomColours) {
  const std::string path = folder + name;
  countStatements(*this, path);
  allocateVertices(*this);
  if (collision) collisionModel = newCollisionModel3D(false);
  readGeometry(*this, path);
  if (collisionModel) collisionModel->finalize();
}

Mesh* Mesh::loadHeldBack(const std::string& folder, const std::string& name, bool collision,
                         bool randomColours) {
  std::string report;
  heldBackReport = &report;
  auto* mesh = new Mesh(folder, name, collision, randomColours);
  heldBackReport = nullptr;
  mesh->heldBack = std::move(report);
  return mesh;
}

void Mesh::releaseDrawingAttributes() {
  std::vector<float>().swap(normals);
  std::vector<float>().swap(texCoords);
  std::vector<float>().swap(colours);
}

void Mesh::sayHeldBack() {
  std::fputs(heldBack.c_str(), stdout);
  heldBack.clear();
}
