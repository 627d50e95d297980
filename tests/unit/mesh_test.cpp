// Guards the OBJ loader against the faults that show on screen or crash start-up: counts that disagree with
// the arrays (garbage vertices drawn), polygons spilling into the next face, flipped texture coordinates,
// colours taken from the wrong material, random colours not shared per position, faces lost with their
// material, and any read past a list or past the file on broken, truncated, overlong or junk input.
#include "assets/mesh.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/config.h"

namespace {

// Meshes and collision models live until the process ends, as in the game; held here they stay reachable.
template <typename T>
T* keep(T* object) {
  static auto* kept = new std::vector<void*>();
  kept->push_back(object);
  return object;
}

const std::string kFixtures = std::string(HQ_FIXTURE_DIR) + "/mesh/";

// A folder of model files written by the test itself.
class ScratchFolder {
 public:
  ScratchFolder() {
    path_ = testing::TempDir() + "meshtex_" + std::to_string(::getpid()) + "/";
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() { std::filesystem::remove_all(path_); }
  const std::string& path() const { return path_; }
  void write(const std::string& name, const std::string& contents) const {
    std::ofstream(path_ + name, std::ios::binary) << contents;
  }

 private:
  std::string path_;
};

struct Loaded {
  Mesh* mesh;
  std::string output;
};

Loaded load(const std::string& folder, const std::string& name, bool collision = false, bool random = false) {
  config().modelFolder = folder;
  testing::internal::CaptureStdout();
  Mesh* mesh = keep(new Mesh(name, collision, random));
  return {mesh, testing::internal::GetCapturedStdout()};
}

std::vector<float> position(const Mesh& m, int n) {
  return {m.positions.begin() + 4 * n, m.positions.begin() + 4 * n + 4};
}
std::vector<float> normal(const Mesh& m, int n) {
  return {m.normals.begin() + 3 * n, m.normals.begin() + 3 * n + 3};
}
std::vector<float> texCoord(const Mesh& m, int n) {
  return {m.texCoords.begin() + 2 * n, m.texCoords.begin() + 2 * n + 2};
}
std::vector<float> colour(const Mesh& m, int n) {
  return {m.colours.begin() + 3 * n, m.colours.begin() + 3 * n + 3};
}

// The invariant every drawn mesh relies on: four arrays of exactly vertex count vertices, w = 1 everywhere.
void expectConsistent(const Mesh& m) {
  ASSERT_EQ(m.vertexCount, 3 * m.faceCount);
  const size_t n = static_cast<size_t>(m.vertexCount);
  ASSERT_EQ(m.positions.size(), 4 * n);
  ASSERT_EQ(m.normals.size(), 3 * n);
  ASSERT_EQ(m.texCoords.size(), 2 * n);
  ASSERT_EQ(m.colours.size(), 3 * n);
  for (size_t i = 0; i < n; ++i) ASSERT_EQ(m.positions[4 * i + 3], 1.0f) << "vertex " << i;
}

TEST(MeshLoading, CubeCountsMaterialsAndCornersAsWritten) {
  Loaded l = load(kFixtures, "cube.obj");
  const Mesh& m = *l.mesh;
  EXPECT_EQ(l.output, "");
  EXPECT_EQ(m.folder, kFixtures);
  EXPECT_EQ(m.positionCount, 8);
  EXPECT_EQ(m.faceCount, 12);
  EXPECT_EQ(m.vertexCount, 36);
  EXPECT_TRUE(m.hasMaterialLibrary);
  EXPECT_EQ(m.collisionModel, nullptr);
  expectConsistent(m);

  const std::map<std::string, std::vector<float>> materials = {{"red", {1, 0, 0}}, {"blue", {0, 0, 1}}};
  EXPECT_EQ(m.materials, materials);
  for (int n = 0; n < 36; ++n) {
    EXPECT_EQ(colour(m, n), n < 18 ? materials.at("red") : materials.at("blue")) << "vertex " << n;
  }
  // "f 1/1/1 3/3/1 2/2/1" and, later, "f 1/5/5 5/6/5 8/3/5".
  EXPECT_EQ(position(m, 1), (std::vector<float>{1, 1, 0, 1}));
  EXPECT_EQ(texCoord(m, 1), (std::vector<float>{1, 1}));
  EXPECT_EQ(normal(m, 1), (std::vector<float>{0, 0, -1}));
  EXPECT_EQ(position(m, 25), (std::vector<float>{0, 0, 1, 1}));
  EXPECT_EQ(texCoord(m, 25), (std::vector<float>{0.75f, 0.5f}));
  EXPECT_EQ(normal(m, 25), (std::vector<float>{-1, 0, 0}));
}

TEST(MeshLoading, QuadGivesItsFirstTriangleAndTextureCoordinatesStayUnflipped) {
  Loaded l = load(kFixtures, "quad.obj");
  const Mesh& m = *l.mesh;
  EXPECT_EQ(l.output, "");
  ASSERT_EQ(m.faceCount, 2);
  expectConsistent(m);
  EXPECT_EQ(position(m, 0), (std::vector<float>{0, 0, 0, 1}));
  EXPECT_EQ(position(m, 1), (std::vector<float>{1, 0, 0, 1}));
  EXPECT_EQ(position(m, 2), (std::vector<float>{1, 1, 0, 1}));
  EXPECT_EQ(texCoord(m, 0), (std::vector<float>{0.5f, 0.25f}));
  // The fourth corner is dropped, not taken as the start of the next face.
  EXPECT_EQ(position(m, 3), (std::vector<float>{0, 1, 0, 1}));
  EXPECT_EQ(position(m, 4), (std::vector<float>{0, 0, 0, 1}));
  EXPECT_EQ(position(m, 5), (std::vector<float>{1, 1, 0, 1}));
  // No usemtl: white.
  for (int n = 0; n < 6; ++n) EXPECT_EQ(colour(m, n), (std::vector<float>{1, 1, 1}));
}

TEST(MeshLoading, CornersWithoutTextureOrNormalIndicesUseWhatTheyGive) {
  Loaded l = load(kFixtures, "bare_corners.obj");
  const Mesh& m = *l.mesh;
  EXPECT_EQ(l.output, "");
  ASSERT_EQ(m.faceCount, 3);
  const std::vector<float> faceNormal = {0, 0, 1};  // counter-clockwise in the xy plane
  const std::vector<float> noTexture = {0, 0};
  for (int n = 0; n < 3; ++n) {
    EXPECT_EQ(normal(m, n), faceNormal) << "f 1 2 3";
    EXPECT_EQ(texCoord(m, n), noTexture) << "f 1 2 3";
    EXPECT_EQ(normal(m, 3 + n), (std::vector<float>{0, 0, -1})) << "f 1//1";
    EXPECT_EQ(texCoord(m, 3 + n), noTexture) << "f 1//1";
    EXPECT_EQ(normal(m, 6 + n), faceNormal) << "f 1/1";
    EXPECT_EQ(texCoord(m, 6 + n), (std::vector<float>{0.25f, 0.75f})) << "f 1/1";
  }
  EXPECT_EQ(position(m, 7), (std::vector<float>{2, 0, 0, 1}));
}

TEST(MeshLoading, MissingMaterialLibraryIsReportedAndItsFacesDrawnWhite) {
  Loaded l = load(kFixtures, "no_library.obj");
  const Mesh& m = *l.mesh;
  EXPECT_EQ(l.output, "Error opening file " + kFixtures + "missing.mtl\n" + "Materials not defined for " +
                          kFixtures + "no_library.obj, drawn white: \"stone\"\n");
  EXPECT_TRUE(m.hasMaterialLibrary);
  ASSERT_EQ(m.faceCount, 2);
  expectConsistent(m);
  EXPECT_EQ(m.materials.at("stone"), std::vector<float>{});
  EXPECT_EQ(colour(m, 0), (std::vector<float>{1, 1, 1}));
  EXPECT_EQ(colour(m, 3), (std::vector<float>{1, 1, 1}));
  EXPECT_EQ(position(m, 4), (std::vector<float>{1, 0, 0, 1}));
}

TEST(MeshLoading, MissingModelIsReportedOncePerPassAndLeavesAnEmptyMesh) {
  for (bool collision : {false, true}) {
    Loaded l = load(kFixtures, "absent.obj", collision);
    const std::string message = "Error opening file " + kFixtures + "absent.obj\n";
    EXPECT_EQ(l.output, message + message);
    EXPECT_EQ(l.mesh->vertexCount, 0);
    EXPECT_EQ(l.mesh->positionCount, 0);
    EXPECT_TRUE(l.mesh->positions.empty());
    EXPECT_EQ(l.mesh->collisionModel != nullptr, collision);
  }
}

TEST(MeshLoading, EmptyFileGivesAnEmptyMeshSilently) {
  ScratchFolder folder;
  folder.write("empty.obj", "");
  Loaded l = load(folder.path(), "empty.obj", true);
  EXPECT_EQ(l.output, "");
  EXPECT_EQ(l.mesh->vertexCount, 0);
  EXPECT_FALSE(l.mesh->hasMaterialLibrary);
}

TEST(MeshLoading, CountsComeFromStatementsNotFromWhatTheFileClaims) {
  ScratchFolder folder;
  folder.write("claims.obj",
               "# 1000000 vertices, 1000000 faces\ng big\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  Loaded l = load(folder.path(), "claims.obj");
  EXPECT_EQ(l.mesh->positionCount, 3);
  EXPECT_EQ(l.mesh->faceCount, 1);
  EXPECT_EQ(l.mesh->positions.size(), 12u);
}

// ---- Statements that would read past a list ----

struct BadCase {
  const char* what;
  std::string obj;
  std::string mtl;       // written as bad.mtl when not empty
  std::string expected;  // output, with $OBJ and $MTL standing for the file paths
  int skippedVertex;     // first vertex of the dropped face, or -1
  bool endsWithGoodFace;
};

// Three positions, one texture coordinate and one normal on lines 1-5; the case's statement on line 6; a
// face that is fine after it.
const std::string kHead = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0.5 0.5\nvn 0 0 1\n";
const std::string kGoodFace = "\nf 1/1/1 2/1/1 3/1/1\n";

std::vector<BadCase> badCases() {
  const std::string at6 = "Skipped face in $OBJ line 6: ";
  return {
      {"index 0", kHead + "f 0/1/1 2/1/1 3/1/1" + kGoodFace, "", at6 + "position index 0\n", 0, true},
      {"position beyond the list", kHead + "f 1/1/1 2/1/1 4/1/1" + kGoodFace, "",
       at6 + "position index 4 out of range (3 read)\n", 0, true},
      {"position not read yet", "v 0 0 0\nv 1 0 0\nf 1 2 3\nv 0 1 0\nf 1 2 3\n", "",
       "Skipped face in $OBJ line 3: position index 3 out of range (2 read)\n", 0, true},
      {"texture beyond the list", kHead + "f 1/2/1 2/1/1 3/1/1" + kGoodFace, "",
       at6 + "texture index 2 out of range (1 read)\n", 0, true},
      {"normal beyond the list", kHead + "f 1/1/1 2/1/1 3/1/9" + kGoodFace, "",
       at6 + "normal index 9 out of range (1 read)\n", 0, true},
      {"relative positions", kHead + "f -3/1/1 -2/1/1 -1/1/1" + kGoodFace, "",
       at6 + "relative position index -3\n", 0, true},
      {"relative texture", kHead + "f 1/-1/1 2/1/1 3/1/1" + kGoodFace, "",
       at6 + "relative texture index -1\n", 0, true},
      {"huge index", kHead + "f 1/1/1 2/1/1 99999999999999999999999/1/1" + kGoodFace, "",
       at6 + "position index 1099511627776 out of range (3 read)\n", 0, true},
      {"two corners", kHead + "f 1/1/1 2/1/1" + kGoodFace, "", at6 + "fewer than three corners\n", 0, true},
      {"truncated mid-face", kHead + kGoodFace + "f 1/1/1 2/", "",
       "Skipped face in $OBJ line 8: fewer than three corners\n", 3, false},
      {"face keyword alone", kHead + "f" + kGoodFace, "", at6 + "fewer than three corners\n", 0, true},
      {"Kd before newmtl", "mtllib bad.mtl\n" + kHead + "usemtl a" + kGoodFace,
       "Kd 1 0 0\nnewmtl a\nKd 0 1 0\n",
       "Skipped Kd in $MTL line 1: no material entry with three values (newmtl missing?)\n", -1, true},
  };
}

std::string expand(std::string text, const std::string& obj, const std::string& mtl) {
  for (auto [key, value] : {std::pair<std::string, std::string>{"$OBJ", obj}, {"$MTL", mtl}}) {
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size())) {
      text.replace(at, key.size(), value);
    }
  }
  return text;
}

TEST(MeshLoading, EveryStatementReadingPastAListIsSkippedWithItsLine) {
  ScratchFolder folder;
  for (const BadCase& c : badCases()) {
    SCOPED_TRACE(c.what);
    folder.write("bad.obj", c.obj);
    folder.write("bad.mtl", c.mtl);
    Loaded l = load(folder.path(), "bad.obj", true);
    const Mesh& m = *l.mesh;
    EXPECT_EQ(l.output, expand(c.expected, folder.path() + "bad.obj", folder.path() + "bad.mtl"));
    expectConsistent(m);
    if (c.skippedVertex >= 0) {
      for (int n = c.skippedVertex; n < c.skippedVertex + 3; ++n) {
        EXPECT_EQ(position(m, n), (std::vector<float>{0, 0, 0, 1}));
        EXPECT_EQ(colour(m, n), (std::vector<float>{0, 0, 0}));
      }
    }
    if (c.endsWithGoodFace) {
      const int last = m.vertexCount - 3;
      EXPECT_EQ(position(m, last + 1), (std::vector<float>{1, 0, 0, 1}));
      EXPECT_EQ(position(m, last + 2), (std::vector<float>{0, 1, 0, 1}));
    }
  }
}

// A file that claims a million faces and gives none must not print a million lines at start-up.
TEST(MeshLoading, AMillionSkippedFacesSayTwentyLinesAndTheirCount) {
  ScratchFolder folder;
  std::string obj = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
  for (int i = 0; i < 1000000; ++i) obj += "f\n";
  folder.write("million.obj", obj);
  Loaded l = load(folder.path(), "million.obj");
  expectConsistent(*l.mesh);
  EXPECT_EQ(l.mesh->faceCount, 1000000);
  const std::string path = folder.path() + "million.obj";
  std::string expected;
  for (int line = 4; line < 24; ++line)
    expected += "Skipped face in " + path + " line " + std::to_string(line) + ": fewer than three corners\n";
  expected += "Skipped 999980 more statements in " + path + "\n";
  EXPECT_EQ(l.output, expected);
}

TEST(MeshLoading, KdBeforeNewmtlLeavesTheLaterMaterialIntact) {
  ScratchFolder folder;
  folder.write("m.obj", "mtllib m.mtl\n");
  folder.write("m.mtl", "Kd 1 0 0\nnewmtl a\nKd 0 1 0\n");
  Loaded l = load(folder.path(), "m.obj");
  EXPECT_EQ(l.mesh->materials.size(), 1u);
  EXPECT_EQ(l.mesh->materials.at("a"), (std::vector<float>{0, 1, 0}));
}

// ---- Random colours ----

// The colours a load at calendar second `seed` gives the first `count` positions.
std::vector<float> expectedRandomColours(time_t seed, int count) {
  std::srand(static_cast<unsigned>(seed));
  std::vector<float> colours;
  for (int i = 0; i < 3 * count; ++i) {
    const int r = std::rand() / (RAND_MAX / 32768 + 1);  // 0..32767
    colours.push_back(static_cast<float>(r) / 32767.0f);
  }
  for (size_t i = 0; i < colours.size(); i += 3) {
    const float u1 = colours[i], u2 = colours[i + 1], u3 = colours[i + 2];
    const float c2 = u2 - u1;
    colours[i + 1] = c2;
    colours[i + 2] = u3 - c2 - u1;
  }
  return colours;
}

TEST(MeshRandomColours, EachPositionKeepsOneColourDrawnFromTheCalendarSeed) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    const time_t before = std::time(nullptr);
    Loaded l = load(kFixtures, "shared_positions.obj", false, true);
    if (std::time(nullptr) != before) continue;  // the second changed under the load: try again
    const Mesh& m = *l.mesh;
    const std::vector<float> rnd = expectedRandomColours(before, 4);
    const int cornerPosition[6] = {1, 2, 3, 3, 4, 1};  // "f 1 2 3", "f 3 4 1"
    for (int n = 0; n < 6; ++n) {
      const int p = cornerPosition[n] - 1;
      EXPECT_EQ(colour(m, n), (std::vector<float>{rnd[3 * p], rnd[3 * p + 1], rnd[3 * p + 2]})) << n;
    }
    EXPECT_EQ(colour(m, 0), colour(m, 5));
    EXPECT_EQ(colour(m, 2), colour(m, 3));
    EXPECT_NE(colour(m, 0), colour(m, 1));
    return;
  }
  FAIL() << "the clock kept changing seconds during every load";
}

TEST(MeshRandomColours, EveryLoadReseedsEvenWithoutRandomColours) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    const time_t before = std::time(nullptr);
    std::srand(12345);
    load(kFixtures, "quad.obj", false, false);
    const int afterLoad = std::rand();
    if (std::time(nullptr) != before) continue;
    std::srand(static_cast<unsigned>(before));
    EXPECT_EQ(afterLoad, std::rand());
    return;
  }
  FAIL() << "the clock kept changing seconds during every load";
}

// ---- Input outside the format ----

struct OddCase {
  const char* what;
  std::string obj;
};

// Each case sits between three positions and a face using them; that face must come through whole.
std::vector<OddCase> oddCases() {
  const std::string longWord(1000, 'x');
  return {
      {"comment line of 1000 characters", "# " + longWord},
      {"word of 1000 characters", longWord},
      {"line of 100000 characters", std::string(100000, ' ') + "x"},
      {"number of 400 digits", "v 1" + std::string(400, '0') + " 2 3"},
      {"usemtl with a long name", "usemtl " + std::string(600, 'n')},
      {"mtllib with a long name", "mtllib " + std::string(600, 'n')},
      {"carriage returns", "v 5 5 5\r\nvt 1 1\r\n"},
      {"NUL bytes", std::string("v 1\0 2 3\n\0\0f\0", 14)},
  };
}

TEST(MeshLoading, OverlongWordsAndLinesAreReadSafely) {
  ScratchFolder folder;
  for (const OddCase& c : oddCases()) {
    SCOPED_TRACE(c.what);
    folder.write("odd.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\n" + c.obj + "\nf 1 2 3\n");
    Loaded l = load(folder.path(), "odd.obj", true, true);
    const Mesh& m = *l.mesh;
    expectConsistent(m);
    ASSERT_GE(m.vertexCount, 3);
    const int last = m.vertexCount - 3;
    EXPECT_EQ(position(m, last), (std::vector<float>{0, 0, 0, 1}));
    EXPECT_EQ(position(m, last + 1), (std::vector<float>{1, 0, 0, 1}));
    EXPECT_EQ(position(m, last + 2), (std::vector<float>{0, 1, 0, 1}));
  }
}

TEST(MeshLoading, NonFiniteCoordinatesAreStoredWithoutHarm) {
  ScratchFolder folder;
  folder.write("nan.obj", "v nan inf 1e39\nv 1 0 0\nv 0 1 0\nvn nan 0 0\nf 1 2 3\nf 1//1 2//1 3//1\n");
  Loaded l = load(folder.path(), "nan.obj", true);
  const Mesh& m = *l.mesh;
  EXPECT_EQ(l.output, "");
  ASSERT_EQ(m.faceCount, 2);
  EXPECT_TRUE(std::isnan(m.positions[0]));
  EXPECT_TRUE(std::isinf(m.positions[1]));
  EXPECT_TRUE(std::isinf(m.positions[2]));
  EXPECT_EQ(normal(m, 0), (std::vector<float>{0, 1, 0}));  // no face normal to be had: straight up
  EXPECT_TRUE(std::isnan(m.normals[9]));
}

// Junk of two kinds: raw bytes, and shuffled OBJ vocabulary that reaches deep into the face reader.
std::string junk(unsigned seed, bool vocabulary) {
  std::mt19937 random(seed);
  std::string text;
  if (!vocabulary) {
    for (int i = 0; i < 65536; ++i) text += static_cast<char>(random() & 0xff);
    return text;
  }
  const char* words[] = {"v",    "vt",  "vn", "f",  "usemtl", "mtllib", "newmtl", "Kd",   "1/2/3",
                         "1//1", "2/1", "-1", "0",  "7",      "nan",    "1e39",   "-0.5", "#",
                         "/",    "//",  "\n", "\n", " ",      "\t",     "\r"};
  for (int i = 0; i < 20000; ++i) {
    text += words[random() % (sizeof words / sizeof *words)];
    text += random() % 4 ? " " : "";
  }
  return text;
}

TEST(MeshLoading, JunkNeverBreaksTheArrays) {
  ScratchFolder folder;
  folder.write("junk.mtl", junk(99, true));
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    folder.write("junk.obj", (seed % 2 ? "mtllib junk.mtl\n" : "") + junk(seed, seed % 2 == 1));
    for (bool random : {false, true}) {
      Loaded l = load(folder.path(), "junk.obj", true, random);
      expectConsistent(*l.mesh);
    }
  }
}

// ---- Collision ----

CollisionModel3D* triangleModel(const float (&a)[3], const float (&b)[3], const float (&c)[3]) {
  CollisionModel3D* model = keep(newCollisionModel3D(false));
  model->addTriangle(a, b, c);
  model->finalize();
  return model;
}

// Guards against faces dropped from drawing and collision because their material is missing: a lost or
// misnamed .mtl, or a usemtl naming a material the library lacks, took a whole floor away and the scooter
// fell at the start. Such faces are drawn white and kept, with one line per file naming the materials.
TEST(MeshCollision, FacesOfUndefinedMaterialsAreDrawnWhiteAndKeptForCollision) {
  CollisionModel3D* probe = triangleModel({0.2f, 0.2f, -1}, {0.2f, 0.2f, 1}, {0.3f, 0.3f, 1});
  CollisionModel3D* plate = triangleModel({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  if (!probe->collision(plate)) GTEST_SKIP() << "the collision library does not find collisions yet";

  using Colour = std::vector<float>;
  const Colour white = {1, 1, 1}, red = {1, 0, 0};
  struct Case {
    const char* what;
    std::string faces;     // after the positions: "f 1 2 3" lies under the probe, "f 4 5 6" far from it
    std::string library;   // written as lib.mtl when not empty
    std::string expected;  // output, $OBJ and $DIR standing for the model file and its folder
    std::vector<Colour> colours;  // one per face
  };
  const std::string redLibrary = "newmtl red\nKd 1 0 0\n";
  const std::string notDefined = "Materials not defined for $OBJ, drawn white: ";
  const Case cases[] = {
      {"library missing",
       "mtllib lib.mtl\nusemtl red\nf 1 2 3\n",
       "",
       "Error opening file $DIRlib.mtl\n" + notDefined + "\"red\"\n",
       {white}},
      {"library misnamed",
       "mtllib Lib.mtl\nusemtl red\nf 1 2 3\n",
       redLibrary,
       "Error opening file $DIRLib.mtl\n" + notDefined + "\"red\"\n",
       {white}},
      {"a material the library lacks",
       "mtllib lib.mtl\nusemtl red\nf 4 5 6\nusemtl grey\nf 1 2 3\nusemtl red\nf 4 5 6\n",
       redLibrary,
       notDefined + "\"grey\"\n",
       {red, white, red}},
      {"no library statement", "usemtl red\nf 1 2 3\n", "", notDefined + "\"red\"\n", {white}},
      {"many names, each said once",
       "usemtl a\nf 4 5 6\nusemtl b\nf 4 5 6\nusemtl a\nf 4 5 6\nusemtl c\nusemtl d\nusemtl e\nusemtl f\n"
       "usemtl \nf 1 2 3\n",
       "",
       notDefined + "\"a\", \"b\", \"c\", \"d\", \"e\" and 2 more\n",
       {white, white, white, white}},
      {"every material defined", "mtllib lib.mtl\nusemtl red\nf 1 2 3\n", redLibrary, "", {red}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder folder;
    folder.write("m.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 5 5 0\nv 6 5 0\nv 5 6 0\n" + c.faces);
    if (!c.library.empty()) folder.write("lib.mtl", c.library);
    Loaded l = load(folder.path(), "m.obj", true);
    const Mesh& m = *l.mesh;
    std::string expected = c.expected;
    for (size_t at = expected.find("$OBJ"); at != std::string::npos; at = expected.find("$OBJ"))
      expected.replace(at, 4, folder.path() + "m.obj");
    for (size_t at = expected.find("$DIR"); at != std::string::npos; at = expected.find("$DIR"))
      expected.replace(at, 4, folder.path());
    EXPECT_EQ(l.output, expected);
    expectConsistent(m);
    ASSERT_EQ(static_cast<size_t>(m.faceCount), c.colours.size());
    for (int face = 0; face < m.faceCount; ++face)
      for (int corner = 0; corner < 3; ++corner) EXPECT_EQ(colour(m, 3 * face + corner), c.colours[face]);
    EXPECT_TRUE(probe->collision(m.collisionModel)) << "the face under the probe reached the collision model";
  }
}

TEST(MeshCollision, ReadFacesReachTheModelAndSkippedOnesDoNot) {
  CollisionModel3D* probe = triangleModel({0.2f, 0.2f, -1}, {0.2f, 0.2f, 1}, {0.3f, 0.3f, 1});
  CollisionModel3D* plate = triangleModel({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  if (!probe->collision(plate)) GTEST_SKIP() << "the collision library does not find collisions yet";

  ScratchFolder folder;
  // The triangle under the probe is dropped for its bad normal index; the one far away is kept.
  folder.write("c.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 5 5 0\nv 6 5 0\nv 5 6 0\nf 1//4 2//4 3//4\nf 4 5 6\n");
  Loaded skipped = load(folder.path(), "c.obj", true);
  EXPECT_FALSE(probe->collision(skipped.mesh->collisionModel));
  folder.write("c.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  Loaded kept = load(folder.path(), "c.obj", true);
  EXPECT_TRUE(probe->collision(kept.mesh->collisionModel));
}

}  // namespace

namespace {

// Once the vertex arrays are built, the normals, texture coordinates and colours would lie in memory for
// the whole race unread; the positions, the counts and the collision model must stay as they were, since
// culling, the lap progress and the collisions go on reading them.
TEST(MeshMemory, ReleasingDrawingAttributesFreesThemAndKeepsWhatTheRaceReads) {
  Loaded l = load(kFixtures, "cube.obj", true);
  Mesh& m = *l.mesh;
  const std::vector<float> positions = m.positions;
  m.releaseDrawingAttributes();

  for (const std::vector<float>* freed : {&m.normals, &m.texCoords, &m.colours})
    EXPECT_EQ(freed->capacity(), 0u);
  EXPECT_EQ(m.positions, positions);
  EXPECT_EQ(m.vertexCount, 36);
  EXPECT_EQ(m.faceCount, 12);
  ASSERT_NE(m.collisionModel, nullptr);
  CollisionModel3D* probe = triangleModel({0.5f, 0.5f, -1}, {0.5f, 0.5f, 0.5f}, {0.6f, 0.5f, 0.5f});
  EXPECT_TRUE(probe->collision(m.collisionModel)) << "the cube's collision model still answers";
}

}  // namespace
