// Guards the scene graph against the faults gameplay would feel: the vehicle created for the wrong group
// name or more than once, a drawing order grouped by name, node moves along the wrong axes, a collision
// model left at an old placement after a move, nodes without collision model taking part in tests, and
// group tests that keep testing after the answer is known.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <glm/gtc/type_ptr.hpp>
#include <string>
#include <vector>

#include "assets/mesh.h"
#include "game/player_vehicle.h"
#include "platform/coldet/coldet.h"
#include "platform/config.h"
#include "scene/group.h"
#include "scene/light.h"
#include "scene/scene.h"
#include "scene/scene_node.h"

namespace {

constexpr float kTolerance = 1e-5f;

// Scenes, nodes and meshes live until the process ends, as in the game; held here they stay reachable.
template <typename T>
T* keep(T* object) {
  static auto* kept = new std::vector<void*>();
  kept->push_back(object);
  return object;
}

// Unit cubes from tests/fixtures/scene, each with its own mesh (and so its own collision model).
SceneNode* newCube(bool collision = true) {
  config().modelFolder = std::string(HQ_FIXTURE_DIR) + "/scene/";
  return keep(new SceneNode(keep(new Mesh("cube.obj", collision, false))));
}

Vector3 position(const SceneNode& node) {
  return Vector3(node.model[3]);
}

void expectNear(const Vector3& actual, const Vector3& expected) {
  EXPECT_NEAR(actual.x, expected.x, kTolerance);
  EXPECT_NEAR(actual.y, expected.y, kTolerance);
  EXPECT_NEAR(actual.z, expected.z, kTolerance);
}

// Groups carry no type tag, so a vehicle is told from a plain group by the size of its allocation.
bool isPlayerVehicle(Group* group) {
  return malloc_usable_size(group) >= sizeof(PlayerVehicle);
}

// A collision model in a page that may not be touched: a test that reaches it ends the program.
CollisionModel3D* untouchableModel() {
  const long page = sysconf(_SC_PAGESIZE);
  void* memory = mmap(nullptr, page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return static_cast<CollisionModel3D*>(memory);
}

TEST(SceneGraph, NodeStartsWithTheDocumentedValues) {
  config().modelFolder = std::string(HQ_FIXTURE_DIR) + "/scene/";
  Mesh* mesh = keep(new Mesh("cube.obj", true, false));
  ASSERT_EQ(mesh->vertexCount, 36);
  SceneNode node(mesh);
  EXPECT_EQ(node.collisionModel, mesh->collisionModel);
  EXPECT_NE(node.collisionModel, nullptr);
  EXPECT_EQ(node.model, Matrix4(1.0f));
  EXPECT_EQ(node.initialModel, nullptr);
  EXPECT_EQ(node.mesh, mesh);
  EXPECT_EQ(node.vao, 0u);
  EXPECT_EQ(node.colorTexture, 0u);
  EXPECT_EQ(node.bumpTexture, 0u);
  EXPECT_EQ(node.ambient, 0.05f);
  EXPECT_EQ(node.diffuse, 1.0f);
  EXPECT_EQ(node.specular, 0.9f);
  EXPECT_EQ(node.shininess, 80.0f);

  SceneNode withoutModel(keep(new Mesh("cube.obj", false, false)));
  EXPECT_EQ(withoutModel.collisionModel, nullptr);
}

TEST(SceneGraph, OnlyExactlyRollermanMakesTheVehicle) {
  Scene& scene = *keep(new Scene());
  SceneNode* wheels = newCube(false);
  SceneNode* body = newCube(false);
  scene.addNode(wheels, "rollerman");
  Group* vehicle = scene.group("rollerman");
  ASSERT_NE(vehicle, nullptr);
  EXPECT_TRUE(isPlayerVehicle(vehicle));
  EXPECT_EQ(static_cast<PlayerVehicle*>(vehicle)->flipStep, 5);
  scene.addNode(body, "rollerman");
  EXPECT_EQ(scene.group("rollerman"), vehicle);  // the second node joins the same vehicle
  EXPECT_EQ(vehicle->nodes, (std::vector<SceneNode*>{wheels, body}));

  for (const char* name : {"Rollerman", "rollerman2", "rollerma", " rollerman", "ROLLERMAN"}) {
    scene.addNode(newCube(false), name);
    Group* group = scene.group(name);
    ASSERT_NE(group, nullptr) << name;
    EXPECT_FALSE(isPlayerVehicle(group)) << name;
    EXPECT_EQ(group->nodes.size(), 1u) << name;
    EXPECT_EQ(group->origin, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f)) << name;
  }
}

TEST(SceneGraph, LookupCreatesAnEmptyEntryThatAddingFills) {
  Scene& scene = *keep(new Scene());
  EXPECT_EQ(scene.group("obstacle"), nullptr);
  EXPECT_EQ(scene.groups.count("obstacle"), 1u);
  EXPECT_EQ(scene.group("obstacle"), nullptr);

  SceneNode* barrel = newCube(false);
  scene.addNode(barrel, "obstacle");
  ASSERT_NE(scene.group("obstacle"), nullptr);
  EXPECT_EQ(scene.group("obstacle")->nodes, std::vector<SceneNode*>{barrel});

  // The same for the vehicle: an entry looked up before its first node still becomes the vehicle.
  EXPECT_EQ(scene.group("rollerman"), nullptr);
  scene.addNode(newCube(false), "rollerman");
  EXPECT_TRUE(isPlayerVehicle(scene.group("rollerman")));
}

TEST(SceneGraph, DrawingOrderIsTheOrderOfAdding) {
  Scene& scene = *keep(new Scene());
  std::vector<SceneNode*> added;
  for (const char* name : {"floor", "rollerman", "floor", "sign", "rollerman", "obstacle", "floor"}) {
    added.push_back(newCube(false));
    scene.addNode(added.back(), name);
  }
  EXPECT_EQ(scene.nodes, added);
  EXPECT_EQ(scene.group("floor")->nodes, (std::vector<SceneNode*>{added[0], added[2], added[6]}));
  EXPECT_EQ(scene.group("rollerman")->nodes, (std::vector<SceneNode*>{added[1], added[4]}));
  EXPECT_EQ(scene.groups.size(), 4u);

  Light first, second;
  scene.addLight(&first);
  scene.addLight(&second);
  EXPECT_EQ(scene.lights, (std::vector<Light*>{&first, &second}));
}

TEST(SceneGraph, NodeMovesAlongOwnOrWorldAxes) {
  SceneNode own(nullptr), world(nullptr);
  own.rotate(90.0f, 0.0f, 1.0f, 0.0f);
  world.rotate(90.0f, 0.0f, 1.0f, 0.0f);
  own.translate(0.0f, 0.0f, -1.0f);
  world.translateGlobal(0.0f, 0.0f, -1.0f);
  expectNear(position(own), Vector3(-1.0f, 0.0f, 0.0f));
  expectNear(position(world), Vector3(0.0f, 0.0f, -1.0f));

  // Scaling applies to later moves along the node's own axes, not to the world.
  SceneNode scaled(nullptr);
  scaled.scale(2.0f, 3.0f, 4.0f);
  scaled.translate(1.0f, 1.0f, 1.0f);
  expectNear(position(scaled), Vector3(2.0f, 3.0f, 4.0f));
  scaled.translateGlobal(1.0f, 1.0f, 1.0f);
  expectNear(position(scaled), Vector3(3.0f, 4.0f, 5.0f));

  const Matrix4 placed = glm::translate(Matrix4(1.0f), Vector3(7.0f, 8.0f, 9.0f));
  scaled.setMatrix(placed);
  EXPECT_EQ(scaled.model, placed);
}

TEST(SceneGraph, GroupTranslateMovesEveryNodeAndNeverTheOrigin) {
  Group empty;
  empty.translate(1.0f, 2.0f, 3.0f);
  EXPECT_TRUE(empty.nodes.empty());
  EXPECT_EQ(empty.origin, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));

  Group group;
  SceneNode turned(nullptr), straight(nullptr);
  turned.rotate(90.0f, 0.0f, 1.0f, 0.0f);
  group.add(&turned);
  group.add(&straight);
  group.translate(0.0f, 0.0f, -2.0f);
  expectNear(position(turned), Vector3(-2.0f, 0.0f, 0.0f));  // each along its own axes
  expectNear(position(straight), Vector3(0.0f, 0.0f, -2.0f));
  EXPECT_EQ(group.origin, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
}

TEST(SceneGraph, EveryMoveRefreshesTheCollisionTransform) {
  struct Move {
    const char* name;
    void (*apply)(SceneNode&);
  };
  const Move moves[] = {
      {"translate", [](SceneNode& n) { n.translate(1.0f, -2.0f, 3.0f); }},
      {"translateGlobal", [](SceneNode& n) { n.translateGlobal(-4.0f, 5.0f, 0.5f); }},
      {"rotate", [](SceneNode& n) { n.rotate(33.0f, 1.0f, 1.0f, 0.0f); }},
      {"scale", [](SceneNode& n) { n.scale(2.0f, 0.5f, 1.5f); }},
      {"setMatrix",
       [](SceneNode& n) { n.setMatrix(glm::translate(Matrix4(1.0f), Vector3(9.0f, 9.0f, 9.0f))); }},
  };
  SceneNode* node = newCube();
  for (const Move& move : moves) {
    move.apply(*node);
    const float* model = glm::value_ptr(node->model);
    for (int i = 0; i < 16; ++i)
      EXPECT_EQ(node->collisionTransform[i], model[i]) << move.name << " element " << i;
  }
}

TEST(SceneGraph, NodeWithoutCollisionModelNeverCollidesAndTouchesNoCollisionState) {
  SceneNode* plain = newCube(false);
  SceneNode* solid = newCube();
  plain->translate(0.1f, 0.0f, 0.0f);
  plain->translateGlobal(0.0f, 0.1f, 0.0f);
  plain->rotate(10.0f, 0.0f, 0.0f, 1.0f);
  plain->scale(2.0f, 2.0f, 2.0f);
  plain->setMatrix(Matrix4(1.0f));
  for (float element : plain->collisionTransform) EXPECT_EQ(element, 0.0f);

  Group plainGroup, solidGroup;
  plainGroup.add(plain);
  solidGroup.add(solid);
  EXPECT_FALSE(plainGroup.collidesWith(plain));  // not even with itself
  EXPECT_FALSE(plainGroup.collidesWith(solid));  // both at the origin, overlapping
  EXPECT_FALSE(solidGroup.collidesWith(plain));
  EXPECT_FALSE(plainGroup.collidesWith(&solidGroup));
  EXPECT_FALSE(solidGroup.collidesWith(&plainGroup));
  EXPECT_FALSE(Group().collidesWith(solid));
  EXPECT_FALSE(Group().collidesWith(&solidGroup));
}

TEST(SceneGraph, CollisionFollowsTheMoveAtOnce) {
  SceneNode* scooter = newCube();
  SceneNode* barrel = newCube();
  scooter->translateGlobal(0.0f, 0.0f, 10.0f);
  barrel->setMatrix(Matrix4(1.0f));
  Group obstacles, vehicle;
  obstacles.add(barrel);
  vehicle.add(scooter);
  EXPECT_FALSE(obstacles.collidesWith(scooter));
  EXPECT_FALSE(obstacles.collidesWith(&vehicle));

  scooter->translateGlobal(0.0f, 0.0f, -9.5f);  // overlaps the barrel by half a unit
  EXPECT_TRUE(obstacles.collidesWith(scooter));
  EXPECT_TRUE(obstacles.collidesWith(&vehicle));
  EXPECT_TRUE(vehicle.collidesWith(&obstacles));

  scooter->translate(0.0f, 0.0f, 9.5f);
  EXPECT_FALSE(obstacles.collidesWith(scooter));
  EXPECT_FALSE(vehicle.collidesWith(&obstacles));
}

// The node after the colliding one holds a model in memory that may not be read: reaching it would end
// the program, so passing shows the test stopped at the first hit.
TEST(SceneGraph, GroupTestsStopAtTheFirstHit) {
  SceneNode* scooter = newCube();
  SceneNode* hit = newCube();
  SceneNode* missPlain = newCube(false);
  SceneNode* untested = newCube(false);
  untested->collisionModel = untouchableModel();
  ASSERT_NE(static_cast<void*>(untested->collisionModel), MAP_FAILED);

  Group obstacles;
  obstacles.add(missPlain);
  obstacles.add(hit);
  obstacles.add(untested);
  EXPECT_TRUE(obstacles.collidesWith(scooter));

  Group vehicle;
  vehicle.add(scooter);
  vehicle.add(untested);
  EXPECT_TRUE(vehicle.collidesWith(&obstacles));  // (scooter, hit) is found before any pair with untested
}

}  // namespace
