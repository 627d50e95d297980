// The light camera never moves, and most of the world stands still: while the scooter races far from the
// light's patch of the course, the shadow pass would draw the very same map again every frame. So the map
// is kept while nothing it shows has changed: the same nodes seen by the light, each where it was, at the
// same size and polygon mode. Anything else (a node moving in or out of the light's view, a resize, the
// wireframe switch, or a picture drawn into the map by someone else) has it drawn again.
#pragma once

#include <glm/glm.hpp>
#include <vector>

struct Scene;
struct SceneNode;
struct ViewCulling;

struct KeptShadowMap {
  // What the shadow map is drawn from, besides the depth program and the meshes, which never change.
  struct Sight {
    const Scene* scene = nullptr;
    glm::mat4 lightClipFromWorld{1.0f};
    int mapWidth = 0;
    int mapHeight = 0;
    bool wireframe = false;
  };

  // Whether the map still holds what the shadow pass would draw for `sight` now. When it does not, the
  // caller draws it, and `sight` is taken as what it then holds.
  bool stillHolds(const Sight& sight, ViewCulling& culling);

  // The map no longer holds what the shadow pass drew: the next frame draws it again.
  void forget() { valid_ = false; }

  long framesKept = 0;  // frames that reused the map since start-up: shows that the reuse did its work

 private:
  struct Seen {
    const SceneNode* node = nullptr;
    glm::mat4 model{1.0f};
    bool operator==(const Seen& other) const { return node == other.node && model == other.model; }
  };

  bool valid_ = false;
  Sight sight_;
  std::vector<Seen> seen_;  // the nodes with triangles in the light's view, in drawing order
  std::vector<Seen> now_;
};
