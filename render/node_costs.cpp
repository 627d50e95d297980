/*
 * Brackets one node's draw with a clock and GL queries and adds the results to its mesh file's
 * entry; begin and end share one start time and one query pair, so calls must alternate and never
 * nest.
 */
#include "render/node_costs.h"

#include <chrono>

#include "assets/mesh.h"
#include "scene/scene_node.h"

namespace {

double nowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool countsInvocations() {
  return GLEW_ARB_pipeline_statistics_query;
}

}  // namespace

void NodeCosts::begin() {
  if (!queries_[0]) glGenQueries(2, queries_);
  glFinish();  // what was drawn before is not this node's
  startMs_ = nowMs();
  if (countsInvocations()) glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, queries_[0]);
  glBeginQuery(GL_SAMPLES_PASSED, queries_[1]);
}

void NodeCosts::end(const SceneNode& node) {
  glEndQuery(GL_SAMPLES_PASSED);
  if (countsInvocations()) glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
  // Waits for the draw itself, so that the elapsed time covers its rendering and not just the
  // submitting of its commands.
  glFinish();
  Cost& cost = byModel[node.mesh->file];
  cost.ms += nowMs() - startMs_;
  // Set rather than summed, unlike the time and the fragments.
  cost.triangles = node.mesh->faceCount;
  GLuint64 count = 0;
  glGetQueryObjectui64v(queries_[1], GL_QUERY_RESULT, &count);
  cost.fragments += static_cast<double>(count);
  if (!countsInvocations()) {
    cost.blocks = -1;
    return;
  }
  // The rasteriser counts a shaded block as the sixteen invocations of its pixels.
  glGetQueryObjectui64v(queries_[0], GL_QUERY_RESULT, &count);
  cost.blocks += static_cast<double>(count) / 16.0;
}
