#include "render/kept_shadow_map.h"

#include "assets/mesh.h"
#include "render/view_culling.h"
#include "scene/scene.h"
#include "scene/scene_node.h"

bool KeptShadowMap::stillHolds(const Sight& sight, ViewCulling& culling) {
  now_.clear();
  if (sight.scene) {
    for (const SceneNode* node : sight.scene->nodes) {
      // A node whose every run of triangles lies outside the light's view leaves no depth in the map.
      if (!culling.chunksOf(*node->mesh).visibleRanges(sight.lightClipFromWorld * node->model).empty())
        now_.push_back({node, node->model});
    }
  }
  const bool same = valid_ && sight.scene == sight_.scene &&
                    sight.lightClipFromWorld == sight_.lightClipFromWorld &&
                    sight.mapWidth == sight_.mapWidth && sight.mapHeight == sight_.mapHeight &&
                    sight.wireframe == sight_.wireframe && now_ == seen_;
  if (same) {
    ++framesKept;
    return true;
  }
  valid_ = true;
  sight_ = sight;
  seen_.swap(now_);
  return false;
}
