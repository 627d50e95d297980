#include "scene/course_assembly.h"

#include <GL/glew.h>

#include <memory>
#include <string>
#include <vector>

#include "assets/cache_file.h"
#include "assets/indexed_vertices.h"
#include "assets/mesh.h"
#include "assets/model_prefetch.h"
#include "assets/shader_program.h"
#include "assets/texture.h"
#include "game/player_vehicle.h"
#include "platform/config.h"
#include "scene/camera.h"
#include "scene/light.h"
#include "scene/scene.h"
#include "scene/scene_node.h"

namespace {

constexpr const char* kTextureFolder = "../Harrowquill2/textures/";

// The 27 image files, in the order their textures are created after the white and checker textures.
// Eight of them are never put on a node: their texture names are taken all the same, so that every later
// image keeps its name, but nothing is read or stored for them (over 2 MB of texture memory).
struct ImageFile {
  const char* name;
  bool onANode;
};

const ImageFile kImageFiles[] = {
    {"duo-space.jpg", true},
    {"floor_gerade.jpg", true},
    {"floor_gerade_n.jpg", true},
    {"floor_kurveklein.jpg", true},
    {"floor_kurveklein_n.jpg", true},
    {"floor_kurvegross.jpg", true},
    {"floor_kurvegross_n.jpg", true},
    {"floor_uebergang.jpg", true},
    {"floor_uebergang_n.jpg", true},
    {"tire.jpg", true},
    {"metal.jpg", true},
    {"numbers.jpg", true},
    {"lap2.jpg", true},
    {"new-record.jpg", true},
    {"explosion.png", true},
    {"sun2.png", false},
    {"container04b.jpg", false},
    {"vent11.jpg", false},
    {"vent11n.jpg", false},
    {"rusty.jpg", false},
    {"rustyn.jpg", false},
    {"explosive.jpg", true},
    {"explosiven.jpg", true},
    {"hatch12.jpg", false},
    {"hatch12n.jpg", false},
    {"babylonstation_JPG.jpg", true},
    {"ghoul_map_jpg.jpg", true},
};

// A texture record is needed only until its upload: the GL texture and DevIL's decoded image live on for
// the whole run, and the record's own 256 KiB of pixels would be dead weight.
GLuint uploadNew(void (Texture::*fill)()) {
  auto texture = std::make_unique<Texture>();
  texture->folder = kTextureFolder;
  (texture.get()->*fill)();
  return texture->upload();
}

}  // namespace

CourseTextures createCourseTextures() {
  CourseTextures textures;
  textures.white = uploadNew(&Texture::makeWhite);
  textures.checker = uploadNew(&Texture::makeChecker);
  for (const ImageFile& file : kImageFiles) {
    GLuint name = 0;
    if (!file.onANode) {
      glGenTextures(1, &name);
      textures.images.push_back(name);
      continue;
    }
    auto texture = std::make_unique<Texture>();
    texture->folder = kTextureFolder;
    texture->cacheFolder = kGameCacheFolder;
    texture->load(file.name);  // a failed load uploads as plain white
    textures.images.push_back(texture->upload());
  }
  return textures;
}

namespace {

struct Material {
  float ambient = 0.05f;
  float diffuse = 1.0f;
  float specular = 0.9f;
};

// The folder of the floor, the obstacles and the gate: a course's own, or the model folder.
const std::string& courseFolder() {
  const Config& cfg = config();
  return cfg.courseFolder.empty() ? cfg.modelFolder : cfg.courseFolder;
}

// The models of the course's nodes with the arguments the nodes load them with, in the order they are made.
std::vector<ModelPrefetch::Model> courseModelList() {
  const std::string& models = config().modelFolder;
  const std::string& course = courseFolder();
  return {
      {models, "lap2.obj", false, false},
      {models, "record.obj", false, true},
      {models, "wheels.obj", true, false},
      {models, "kasten.obj", true, false},
      {models, "man.obj", true, false},
      {models, "skybox.obj", false, false},
      {models, "numberWheel.obj", false, false},
      {course, "boden_gerade.obj", true, false},
      {course, "boden_kurve_klein.obj", true, false},
      {course, "boden_kurve_gross.obj", true, false},
      {course, "boden_uebergang.obj", true, false},
      {course, "boom.obj", true, false},
      {course, "babylon.obj", true, false},
      {course, "ghoul.obj", true, false},
      {course, "finish.obj", true, false},
      {models, "square.obj", false, false},
  };
}

// Loaded once per process, kept to its end like every mesh.
ModelPrefetch& coursePrefetch() {
  static auto* prefetch = new ModelPrefetch();
  return *prefetch;
}

// The prefetched mesh when there is one (the game's start), else loaded here (tests building scenes).
Mesh* loadMesh(const std::string& folder, const char* file, bool collision, bool randomColours) {
  Mesh* mesh = coursePrefetch().take(folder, file, collision, randomColours);
  return mesh ? mesh : new Mesh(folder, file, collision, randomColours);
}

Mesh* loadMesh(const char* file, bool collision, bool randomColours) {
  return loadMesh(config().modelFolder, file, collision, randomColours);
}

SceneNode* makeNode(Mesh* mesh, GLuint colorTexture, GLuint bumpTexture, Material material = {}) {
  auto* node = new SceneNode(mesh);
  node->colorTexture = colorTexture;
  node->bumpTexture = bumpTexture;
  node->ambient = material.ambient;
  node->diffuse = material.diffuse;
  node->specular = material.specular;
  return node;
}

SceneNode* makeNode(const char* file, bool collision, bool randomColours, GLuint colorTexture,
                    GLuint bumpTexture, Material material = {}) {
  return makeNode(loadMesh(file, collision, randomColours), colorTexture, bumpTexture, material);
}

// The floor, the obstacles and the gate come from the course's own folder.
SceneNode* makeCourseNode(const char* file, GLuint colorTexture, GLuint bumpTexture) {
  return makeNode(loadMesh(courseFolder(), file, true, false), colorTexture, bumpTexture);
}

void keepInitialPlacement(SceneNode* node) {
  node->initialModel = new Matrix4(node->model);
}

// Nodes 1-12: the two signs, then the scooter with its sky box and number wheels.
void addSignsAndScooter(Scene& scene, const CourseTextures& t, const Camera& camera) {
  const Matrix4 placement = glm::transpose(*camera.matrix);
  SceneNode* lapSign = makeNode("lap2.obj", false, false, t.image("lap2.jpg"), t.white);
  lapSign->setMatrix(placement);
  lapSign->translate(0, 0, 0.5f);
  scene.addNode(lapSign, "display");
  SceneNode* recordSign = makeNode("record.obj", false, true, t.image("new-record.jpg"), t.white);
  recordSign->setMatrix(placement);
  recordSign->translate(0, 0, 0.5f);
  scene.addNode(recordSign, "display");

  struct Part {
    const char* file;
    GLuint color;
    GLuint bump;
    Material material;
  };
  const Part parts[] = {
      {"wheels.obj", t.white, t.image("tire.jpg"), {0.05f, 0.2f, 0.9f}},
      {"kasten.obj", t.image("metal.jpg"), t.white, {}},
      {"man.obj", t.image("metal.jpg"), t.white, {}},
  };
  for (const Part& part : parts) {
    SceneNode* node = makeNode(part.file, true, false, part.color, part.bump, part.material);
    node->translate(0, -1.87f, -2.5f);
    keepInitialPlacement(node);
    scene.addNode(node, "rollerman");
  }
  SceneNode* skybox = makeNode("skybox.obj", false, false, t.image("duo-space.jpg"), t.white, {0.9f, 0, 0});
  skybox->translate(0, 0, -2.5f);
  keepInitialPlacement(skybox);
  scene.addNode(skybox, "rollerman");

  Mesh* numberWheel = loadMesh("numberWheel.obj", false, false);
  for (int i = 0; i < 6; ++i) {
    int row = i / 2;
    SceneNode* node = makeNode(numberWheel, t.image("numbers.jpg"), t.white);
    node->translate(0, -1.87f, -2.5f);
    node->translate(static_cast<float>(0.038 * (i % 2 == 0 ? 1 : -1)), static_cast<float>(0.42 + 0.077 * row),
                    static_cast<float>(0.236 - 0.004 * row));
    keepInitialPlacement(node);
    scene.addNode(node, "rollerman");
  }
}

// Nodes 13-16, in the world coordinates of the data files, lowered as a whole.
void addFloor(Scene& scene, const CourseTextures& t) {
  const char* const kinds[][3] = {
      {"boden_gerade.obj", "floor_gerade.jpg", "floor_gerade_n.jpg"},
      {"boden_kurve_klein.obj", "floor_kurveklein.jpg", "floor_kurveklein_n.jpg"},
      {"boden_kurve_gross.obj", "floor_kurvegross.jpg", "floor_kurvegross_n.jpg"},
      {"boden_uebergang.obj", "floor_uebergang.jpg", "floor_uebergang_n.jpg"},
  };
  for (const auto& kind : kinds)
    scene.addNode(makeCourseNode(kind[0], t.image(kind[1]), t.image(kind[2])), "floor");
  scene.group("floor")->translate(0, -2.2f, 0);
}

// Nodes 17-19.
void addObstacles(Scene& scene, const CourseTextures& t) {
  const char* const obstacles[][3] = {
      {"boom.obj", "explosive.jpg", "explosiven.jpg"},
      {"babylon.obj", "babylonstation_JPG.jpg", nullptr},
      {"ghoul.obj", "ghoul_map_jpg.jpg", nullptr},
  };
  for (const auto& o : obstacles) {
    SceneNode* node = makeCourseNode(o[0], t.image(o[1]), o[2] ? t.image(o[2]) : t.white);
    node->translate(0, -2.2f, 0);
    scene.addNode(node, "obstacle");
  }
}

// Nodes 20-21: the finish gate and the explosion sprite.
void addGateAndSprite(Scene& scene, const CourseTextures& t) {
  SceneNode* gate = makeCourseNode("finish.obj", t.checker, t.white);
  gate->translate(0, -2.25f, 0.01f);
  gate->scale(0.999f, 1, 1);
  scene.addNode(gate, "finish");
  SceneNode* sprite = makeNode("square.obj", false, false, t.image("explosion.png"), t.white, {1.0f, 0, 0});
  sprite->translate(0, -1.37f, -0.4f);
  sprite->scale(0.1f, 0.1f, 1);
  keepInitialPlacement(sprite);
  scene.addNode(sprite, "rollerman");
}

void addStream(GLuint program, const char* attribute, const std::vector<float>& data, GLint components) {
  GLuint buffer = 0;
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
               GL_STATIC_DRAW);
  GLint location = glGetAttribLocation(program, attribute);
  if (location < 0) return;  // the program does not read this stream
  glEnableVertexAttribArray(static_cast<GLuint>(location));
  glVertexAttribPointer(static_cast<GLuint>(location), components, GL_FLOAT, GL_FALSE, 0, nullptr);
}

// The vertex array keeps the index buffer bound, so a draw needs nothing else.
void addIndices(const std::vector<uint32_t>& indices) {
  GLuint buffer = 0;
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
               indices.data(), GL_STATIC_DRAW);
}

// Between two steps the wheels may spin by more than a whole turn and a number wheel by several digits:
// they are drawn riding on the body and the rider, at their last step's turn.
void carrySpinningParts(Scene& scene, const PlayerVehicle& vehicle) {
  const SceneNode* body = vehicle.nodes[1];
  const SceneNode* rider = vehicle.nodes[2];
  scene.between.carry(vehicle.nodes[0], body);
  for (size_t wheel = 4; wheel < 10; ++wheel) scene.between.carry(vehicle.nodes[wheel], rider);
}

}  // namespace

void startLoadingCourseModels() {
  coursePrefetch().start(courseModelList());
}

void finishLoadingCourseModels() {
  coursePrefetch().wait();
}

void createVertexArrays(const Scene& scene, const ShaderProgram& phong) {
  for (SceneNode* node : scene.nodes) createVertexArray(*node, IndexedVertices::shared(*node->mesh), phong);
}

void releaseDrawingAttributes(const Scene& scene) {
  for (SceneNode* node : scene.nodes)
    if (node->mesh) node->mesh->releaseDrawingAttributes();
}

void createVertexArray(SceneNode& node, const IndexedVertices& vertices, const ShaderProgram& phong) {
  glGenVertexArrays(1, &node.vao);
  glBindVertexArray(node.vao);
  addStream(phong.program, "in_color", vertices.colours, 3);
  addStream(phong.program, "in_normal", vertices.normals, 3);
  addStream(phong.program, "in_position", vertices.positions, 4);
  addStream(phong.program, "in_texcoords", vertices.texCoords, 2);
  addStream(phong.program, "in_gradient_u", vertices.gradientsU, 3);
  addStream(phong.program, "in_gradient_v", vertices.gradientsV, 3);
  addIndices(vertices.indices);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindVertexArray(0);
}

GLuint CourseTextures::image(const char* file) const {
  for (size_t i = 0; i < images.size(); ++i)
    if (std::string(kImageFiles[i].name) == file) return images[i];
  return white;
}

Scene* buildCourseScene(const CourseTextures& textures, int windowWidth, int windowHeight) {
  auto* scene = new Scene();
  Camera* camera = newPlayerCamera(windowWidth, windowHeight);
  scene->camera = camera;
  auto* followLight = new Light{new glm::vec4(33, 1, 68, 1), 0.7f};
  auto* headLight = new Light{new glm::vec4(0, 0, 1, 1), 0.9f};
  scene->addLight(followLight);
  scene->addLight(headLight);

  addSignsAndScooter(*scene, textures, *camera);
  auto* vehicle = static_cast<PlayerVehicle*>(scene->group("rollerman"));
  vehicle->camera = camera;
  vehicle->followLight = followLight;
  vehicle->headLight = headLight;

  addFloor(*scene, textures);
  addObstacles(*scene, textures);
  vehicle->obstacles = scene->group("obstacle");
  vehicle->floor = scene->group("floor");
  addGateAndSprite(*scene, textures);
  carrySpinningParts(*scene, *vehicle);
  return scene;
}

Scene* assembleCourse(const ShaderProgram& phong, int windowWidth, int windowHeight) {
  Scene* scene = buildCourseScene(createCourseTextures(), windowWidth, windowHeight);
  createVertexArrays(*scene, phong);
  return scene;
}
