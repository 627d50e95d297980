// Guards the worker that loads the course's models during start-up against what would show as a changed
// game: meshes that differ from the ones loaded on the main thread, problems printed from the worker at
// random moments (mixed into other output) or not at all, the same mesh handed out twice, and a mesh
// handed to a node that asked for it with other flags.
#include "assets/model_prefetch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/mesh.h"
#include "platform/config.h"

namespace {

const std::string kFixtures = std::string(HQ_FIXTURE_DIR) + "/mesh/";

// cube.obj loads cleanly; no_library.obj reports its lost material library; absent.obj cannot be opened.
const char* const kFiles[] = {"cube.obj", "no_library.obj", "absent.obj"};

void expectSameMesh(const Mesh& a, const Mesh& b) {
  EXPECT_EQ(a.vertexCount, b.vertexCount);
  EXPECT_EQ(a.positions, b.positions);
  EXPECT_EQ(a.normals, b.normals);
  EXPECT_EQ(a.texCoords, b.texCoords);
  EXPECT_EQ(a.colours, b.colours);
  EXPECT_EQ(a.collisionModel != nullptr, b.collisionModel != nullptr);
}

TEST(ModelPrefetch, GivesTheMeshesTheMainThreadWouldLoadAndSaysTheirProblemsWhenTaken) {
  config().modelFolder = kFixtures;
  // Everything here lives on, as in the game, reachable to the end.
  static std::vector<Mesh*>& direct = *new std::vector<Mesh*>();
  testing::internal::CaptureStdout();
  for (const char* file : kFiles) direct.push_back(new Mesh(file, true, false));
  const std::string directOutput = testing::internal::GetCapturedStdout();
  ASSERT_NE(directOutput, "") << "the fixtures should have something to say";

  static auto* prefetch = new ModelPrefetch();
  testing::internal::CaptureStdout();
  std::vector<ModelPrefetch::Model> wanted;
  for (const char* file : kFiles) wanted.push_back({kFixtures, file, true, false});
  prefetch->start(wanted);
  prefetch->wait();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "said from the worker";

  testing::internal::CaptureStdout();
  EXPECT_EQ(prefetch->take(kFixtures, "cube.obj", false, false), nullptr) << "other flags";
  static std::vector<Mesh*>& taken = *new std::vector<Mesh*>();
  for (const char* file : kFiles) taken.push_back(prefetch->take(kFixtures, file, true, false));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), directOutput);
  for (size_t i = 0; i < taken.size(); ++i) {
    SCOPED_TRACE(kFiles[i]);
    ASSERT_NE(taken[i], nullptr);
    expectSameMesh(*taken[i], *direct[i]);
  }
  EXPECT_EQ(prefetch->take(kFixtures, "cube.obj", true, false), nullptr) << "handed out twice";
}

}  // namespace
