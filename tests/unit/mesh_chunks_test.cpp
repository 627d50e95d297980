// Guards the runs of triangles the scene pass leaves out of view: a run is left out only when its box lies
// wholly beyond one side of the clip volume (behind the eye, beside the view, past the far plane), never
// when it reaches into view or holds a damaged vertex; runs keep their order and neighbours join up. The
// runs in view are parted the same way by the light camera's view.
#include "render/mesh_chunks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "assets/mesh.h"
#include "platform/config.h"
#include "scene/matrix.h"

namespace {

constexpr int kRun = MeshChunks::kVerticesPerChunk;

// A mesh of seven runs, each run's triangles all at one place (x, z); the last run is a short one.
Mesh& sevenRuns() {
  static Mesh* mesh = [] {
    testing::internal::CaptureStdout();
    config().modelFolder = "/nonexistent/";
    auto* m = new Mesh("none.obj", false, false);
    testing::internal::GetCapturedStdout();
    const float places[7][2] = {{0, -5}, {0, 5}, {100, -5}, {0, -200}, {0, -5}, {NAN, -5}, {0, -5}};
    for (int run = 0; run < 7; ++run) {
      const int count = run < 6 ? kRun : 6;
      for (int v = 0; v < count; ++v) {
        // The fifth run reaches from far left to far right: partly in view.
        float x = run == 4 ? (v % 2 ? 100.0f : -100.0f) : places[run][0] + 0.1f * (v % 3);
        m->positions.insert(m->positions.end(), {x, 0.1f * (v % 2), places[run][1], 1.0f});
      }
      m->vertexCount += count;
    }
    return m;
  }();
  return *mesh;
}

std::string describe(const std::vector<VertexRange>& ranges) {
  std::string text;
  for (const VertexRange& r : ranges)
    text += "[" + std::to_string(r.first) + " +" + std::to_string(r.count) + "]";
  return text;
}

// Ranges beyond the light camera's view are marked with a star.
std::string describe(const std::vector<LitRange>& ranges) {
  std::string text;
  for (const LitRange& r : ranges) text += describe({r.range}) + (r.beyondLight ? "*" : "");
  return text;
}

TEST(MeshChunks, LeavesOutOnlyRunsWhollyOutOfView) {
  const MeshChunks chunks(sevenRuns());
  ASSERT_EQ(chunks.lower.size(), 7u);
  const Matrix4 projection = perspectiveDegrees(60, 4.0f / 3.0f, 0.1f, 100);
  const struct {
    const char* view;
    Matrix4 clipFromModel;
    std::vector<VertexRange> expected;
  } cases[] = {
      {"looking down -z from the origin", projection, {{0, kRun}, {4 * kRun, 2 * kRun + 6}}},
      {"the mesh moved 10 back: the run behind the eye comes into view, the far one stays out",
       projection * glm::translate(Matrix4(1.0f), glm::vec3(0, 0, -10)),
       {{0, 2 * kRun}, {4 * kRun, 2 * kRun + 6}}},
      {"turned round: only the run that was behind, and the damaged one",
       projection * glm::rotate(Matrix4(1.0f), glm::radians(180.0f), glm::vec3(0, 1, 0)),
       {{kRun, kRun}, {5 * kRun, kRun}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(describe(chunks.visibleRanges(c.clipFromModel)), describe(c.expected)) << c.view;
  }
}

// The runs in view are marked by the light camera's view, in mesh order: those wholly outside it go without
// the shadow read, while those reaching into it, and the damaged one, keep it.
TEST(MeshChunks, PartsTheRunsInViewByTheLightCamerasView) {
  const MeshChunks chunks(sevenRuns());
  const Matrix4 view = perspectiveDegrees(60, 4.0f / 3.0f, 0.1f, 100);
  const struct {
    const char* light;
    Matrix4 lightClipFromModel;
    std::vector<LitRange> expected;
  } cases[] = {
      {"the light looks where the eye looks", view, {{{0, kRun}, false}, {{4 * kRun, 2 * kRun + 6}, false}}},
      {"the light looks the other way: only the damaged run keeps the read, in between the others",
       view * glm::rotate(Matrix4(1.0f), glm::radians(180.0f), glm::vec3(0, 1, 0)),
       {{{0, kRun}, true}, {{4 * kRun, kRun}, true}, {{5 * kRun, kRun}, false}, {{6 * kRun, 6}, true}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(describe(chunks.visibleRangesByLight(view, c.lightClipFromModel)), describe(c.expected))
        << c.light;
  }
}

}  // namespace
