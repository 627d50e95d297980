// Guards the assembly of the shipped world: the node and group layout the game addresses by position,
// the placements, the shared number-wheel mesh with its own vertex arrays, the textures in their order,
// the scooter resting on the floor clear of the gate, and a first frame that shows sky, road and scooter
// where they belong.
#include "scene/course_assembly.h"

#include <GL/glew.h>
#include <IL/il.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "app/config_file.h"
#include "assets/indexed_vertices.h"
#include "assets/mesh.h"
#include "game/player_vehicle.h"
#include "platform/glfw2/glfw2.h"
#include "reference/listed_corners.h"
#include "reference/plain_frame.h"
#include "render/renderer.h"
#include "scene/camera.h"
#include "scene/group.h"
#include "scene/scene.h"
#include "scene/scene_node.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

struct World {
  Renderer renderer;
  Scene* scene = nullptr;
  std::string output;
  std::vector<unsigned char> frame;
};

World& world() {
  static World w;
  return w;
}

void captureFrame() {
  std::vector<unsigned char>& pixels = world().frame;
  pixels.resize(4 * kWidth * kHeight);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
}

class CourseAssemblyTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("ALSOFT_DRIVERS", "null", 0);
    World& w = world();
    Config& cfg = config();
    readConfig(cfg);  // the shipped configuration, read from data/bin like the game does
    testing::internal::CaptureStdout();
    ASSERT_TRUE(w.renderer.init(kWidth, kHeight));
    auto* phong = new ShaderProgram("../Harrowquill2/shader/phong");
    glBindFragDataLocation(phong->program, 0, "out_color");
    phong->link();
    w.renderer.phongProgram = phong;
    ilInit();
    w.scene = assembleCourse(*phong, kWidth, kHeight);
    w.renderer.scene = w.scene;
    w.output = testing::internal::GetCapturedStdout();
    glfw2::setBeforeSwap(&captureFrame);
  }

  static Scene& scene() { return *world().scene; }
  static Group& group(const char* name) { return *scene().group(name); }
};

TEST_F(CourseAssemblyTest, AssemblyIsSilentWithTheShippedFiles) {
  std::string::size_type profile = world().output.find("Having a core-profile\n");
  ASSERT_NE(profile, std::string::npos);
  EXPECT_EQ(world().output.substr(profile + 22), "");
}

TEST_F(CourseAssemblyTest, NodesGroupsAndLightsAreLaidOutAsTheGameAddressesThem) {
  EXPECT_EQ(scene().nodes.size(), 21u);
  EXPECT_EQ(scene().lights.size(), 2u);
  const std::pair<const char*, size_t> groups[] = {
      {"display", 2}, {"rollerman", 11}, {"floor", 4}, {"obstacle", 3}, {"finish", 1}};
  for (const auto& [name, count] : groups) {
    EXPECT_EQ(group(name).nodes.size(), count) << name;
  }
  EXPECT_EQ(scene().groups.size(), 5u);
  EXPECT_EQ(scene().nodes[0], group("display").nodes[0]);
  EXPECT_EQ(scene().nodes[1], group("display").nodes[1]);
  // The scooter's nodes in the order the driving code addresses them.
  const std::vector<SceneNode*>& scooter = group("rollerman").nodes;
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(scooter[4 + i], scene().nodes[6 + i]);
  }
  EXPECT_EQ(scooter[10], scene().nodes[20]);
  auto& vehicle = static_cast<PlayerVehicle&>(group("rollerman"));
  EXPECT_EQ(vehicle.camera, scene().camera);
  EXPECT_EQ(vehicle.followLight, scene().lights[0]);
  EXPECT_EQ(vehicle.headLight, scene().lights[1]);
  EXPECT_EQ(vehicle.floor, &group("floor"));
  EXPECT_EQ(vehicle.obstacles, &group("obstacle"));
}

TEST_F(CourseAssemblyTest, PlacementsAndInitialModels) {
  for (SceneNode* node : scene().nodes) {
    bool scooter = false;
    for (SceneNode* n : group("rollerman").nodes) scooter = scooter || n == node;
    ASSERT_EQ(node->initialModel != nullptr, scooter);
    if (scooter) {
      EXPECT_EQ(*node->initialModel, node->model);
    }
  }
  for (SceneNode* floor : group("floor").nodes) {
    EXPECT_EQ(floor->model, glm::translate(Matrix4(1.0f), {0, -2.2f, 0}));
  }
  const Matrix4& gate = group("finish").nodes[0]->model;
  EXPECT_FLOAT_EQ(gate[3][1], -2.25f);
  EXPECT_FLOAT_EQ(gate[3][2], 0.01f);
  EXPECT_FLOAT_EQ(gate[0][0], 0.999f);
  const Matrix4& wheels = group("rollerman").nodes[0]->model;
  EXPECT_FLOAT_EQ(wheels[3][1], -1.87f);
  EXPECT_FLOAT_EQ(wheels[3][2], -2.5f);
  EXPECT_FLOAT_EQ((*scene().camera->projection)[0][0] * kWidth / kHeight,
                  (*scene().camera->projection)[1][1]);
}

TEST_F(CourseAssemblyTest, NumberWheelsShareOneMeshWithSixVertexArrays) {
  const std::vector<SceneNode*>& scooter = group("rollerman").nodes;
  std::set<unsigned> arrays;
  for (int i = 4; i < 10; ++i) {
    EXPECT_EQ(scooter[i]->mesh, scooter[4]->mesh);
    arrays.insert(scooter[i]->vao);
  }
  EXPECT_EQ(arrays.size(), 6u);
  EXPECT_EQ(arrays.count(0u), 0u);
}

TEST_F(CourseAssemblyTest, EveryModelHasFacesAndEveryNodeATexture) {
  for (SceneNode* node : scene().nodes) {
    EXPECT_GT(node->mesh->vertexCount, 0);
    EXPECT_NE(node->colorTexture, 0u);
    EXPECT_NE(node->bumpTexture, 0u);
  }
  // White first, checker second: the wheels' colour and the gate's colour.
  EXPECT_EQ(group("finish").nodes[0]->colorTexture, group("rollerman").nodes[0]->colorTexture + 1);
}

// The white and checker textures and the 27 images have consecutive names; the images that no node
// shows keep their names but hold nothing, and every texture a node shows holds its image.
TEST_F(CourseAssemblyTest, OnlyTheImagesNodesShowAreStored) {
  std::set<GLuint> shown;
  for (SceneNode* node : scene().nodes) shown.insert({node->colorTexture, node->bumpTexture});
  const GLuint white = group("rollerman").nodes[0]->colorTexture;
  int stored = 0;
  for (GLuint name = white; name < white + 29; ++name) {
    GLint width = 0;
    glBindTexture(GL_TEXTURE_2D, name);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width > 0, shown.count(name) == 1) << "texture " << name - white + 1;
    stored += width > 0;
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  EXPECT_EQ(stored, 21) << "white, checker and 19 images";
}

TEST_F(CourseAssemblyTest, ScooterRestsOnTheFloorClearOfTheGate) {
  auto& vehicle = static_cast<PlayerVehicle&>(group("rollerman"));
  EXPECT_TRUE(group("floor").collidesWith(vehicle.nodes[0]));
  EXPECT_FALSE(group("finish").collidesWith(&vehicle));
  EXPECT_FALSE(vehicle.collidesWith(&group("obstacle")));
}

// Sky above the horizon, road at the lower sides, the scooter in the lower middle.
TEST_F(CourseAssemblyTest, FirstFrameShowsSkyRoadAndScooter) {
  config().bloom = true;
  world().renderer.renderFrame();
  const std::vector<unsigned char>& f = world().frame;
  auto average = [&](int x0, int y0, int x1, int y1) {  // window coordinates, y up
    double sum[3] = {};
    int n = 0;
    for (int y = y0; y < y1; y += 2)
      for (int x = x0; x < x1; x += 2, ++n)
        for (int c = 0; c < 3; ++c) sum[c] += f[4 * static_cast<size_t>(y * kWidth + x) + c];
    return std::vector<double>{sum[0] / n, sum[1] / n, sum[2] / n};
  };
  auto brightness = [](const std::vector<double>& c) { return c[0] + c[1] + c[2]; };
  std::vector<double> sky = average(0, 450, kWidth, kHeight);
  std::vector<double> road = average(50, 20, 250, 150);
  std::vector<double> scooter = average(330, 40, 470, 240);
  EXPECT_GT(brightness(sky), 3.0) << "the sky box should show stars and nebulae";
  EXPECT_GE(sky[2], sky[0]) << "space is bluish";
  EXPECT_GT(brightness(road), brightness(sky)) << "the lit road is brighter than the night sky";
  EXPECT_GT(brightness(scooter), 60.0) << "the scooter and rider stand in the lower middle";
  double difference = 0;
  for (int c = 0; c < 3; ++c) difference += std::abs(scooter[c] - road[c]);
  EXPECT_GT(difference, 30.0) << "the scooter's colours differ from the road's";
}

// From places inside the sky box round the start, looking every way (every `step`th of them), the frame
// drawn the optimised way must be the one drawn the plain way, byte for byte; shadows and glow are on.
const struct {
  float x, y, z, heading;
} kViewsRoundTheStart[] = {{0, 0, 0, 0},   {0, 0, -10, 45},  {5, 0, -20, 90},  {-5, 1, -15, 135},
                           {0, 0, 5, 180}, {8, -1, -5, 225}, {-8, 2, -8, 270}, {0, 0, -25, 315}};

// Calls `look` with the camera at every `step`th place round the start, then puts the camera back.
void lookRoundTheStart(const std::function<void(float x, float z)>& look, int step = 1) {
  Camera& camera = *world().scene->camera;
  const Matrix4 start = *camera.matrix;
  for (size_t i = 0; i < std::size(kViewsRoundTheStart); i += step) {
    *camera.matrix = start;
    camera.translateGlobal(kViewsRoundTheStart[i].x, kViewsRoundTheStart[i].y, kViewsRoundTheStart[i].z);
    camera.rotate(kViewsRoundTheStart[i].heading, 0, 1, 0);
    look(kViewsRoundTheStart[i].x, kViewsRoundTheStart[i].z);
  }
  *camera.matrix = start;
}

void expectSameFramesRoundTheStart(const std::function<std::vector<unsigned char>()>& optimised,
                                   const std::function<std::vector<unsigned char>()>& plain, int step = 1) {
  config().bloom = true;
  config().shadowSwitch = true;
  lookRoundTheStart(
      [&](float x, float z) {
        std::vector<unsigned char> expected = optimised();
        EXPECT_TRUE(plain() == expected) << "the frame differs at " << x << ", " << z;
      },
      step);
}

// The scene and shadow passes leave out runs of triangles wholly outside the view: the frame must be the
// one drawn the plain way, and runs must have been left out.
TEST_F(CourseAssemblyTest, LeavingOutUnseenTrianglesChangesNoPixel) {
  Renderer& renderer = world().renderer;
  const long leftOutBefore = renderer.viewCulling().runsLeftOut;
  auto plain = [&] {
    drawPlainFrame(renderer, Backs::leftOutAsTheRendererDoes);
    captureFrame();
    return world().frame;
  };
  expectSameFramesRoundTheStart(
      [&] {
        renderer.renderFrame();
        return world().frame;
      },
      plain);
  EXPECT_GT(renderer.viewCulling().runsLeftOut, leftOutBefore + 1000) << "the view test left nothing out";
}

// The scene pass leaves out the backs of closed, opaque models seen from outside. Only where a crack in a
// model let a back show can a pixel change: a few per frame at most, while the scooter, the rider, the
// obstacles and the floors in view are culled. Straight into the window, so the glow spreads no difference.
TEST_F(CourseAssemblyTest, LeavingOutBacksOfClosedModelsChangesHardlyAPixel) {
  Renderer& renderer = world().renderer;
  config().bloom = false;
  config().shadowSwitch = true;
  const long culledBefore = renderer.faceCulling().nodesCulled;
  int worst = 0;
  lookRoundTheStart([&](float x, float z) {
    renderer.renderFrame();
    const std::vector<unsigned char> culled = world().frame;
    drawPlainFrame(renderer, Backs::drawn);
    captureFrame();
    int changed = 0;
    for (size_t i = 0; i < culled.size(); i += 4)
      changed += culled[i] != world().frame[i] || culled[i + 1] != world().frame[i + 1] ||
                 culled[i + 2] != world().frame[i + 2];
    EXPECT_LE(changed, kWidth * kHeight / 2000) << "at " << x << ", " << z;
    worst = std::max(worst, changed);
  });
  std::printf("at most %d pixels changed in a frame; %ld nodes culled in %zu frames\n", worst,
              renderer.faceCulling().nodesCulled - culledBefore, std::size(kViewsRoundTheStart));
  EXPECT_GE(renderer.faceCulling().nodesCulled - culledBefore,
            static_cast<long>(3 * std::size(kViewsRoundTheStart)))
      << "the scooter's three parts at least should have been culled in every view";
}

// The vertex arrays share the corners a model lists more than once; the plain way draws every corner as
// listed.
TEST_F(CourseAssemblyTest, SharingCornersChangesNoPixel) {
  Renderer& renderer = world().renderer;
  auto frame = [&](bool shared) {
    for (SceneNode* node : scene().nodes) {
      glDeleteVertexArrays(1, &node->vao);
      const IndexedVertices vertices =
          shared ? IndexedVertices::shared(*node->mesh) : cornersAsListed(*node->mesh);
      createVertexArray(*node, vertices, *renderer.phongProgram);
    }
    renderer.renderFrame();
    return world().frame;
  };
  expectSameFramesRoundTheStart([&] { return frame(true); }, [&] { return frame(false); }, 2);
  frame(true);
}

}  // namespace
