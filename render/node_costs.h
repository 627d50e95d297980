// What each model's draws cost the software rasteriser, for the frame benchmark: the 4 x 4 blocks its
// fragment shader ran on, the fragments that passed the depth test, and the time its draws took on their
// own. The rasteriser shades whole blocks, so a model of triangles smaller than a few blocks pays for
// many pixels it does not cover; the blocks per passed fragment show it. Measuring waits for each draw
// to finish, so a frame drawn with it measured takes longer than the game's.
#pragma once

#include <GL/glew.h>

#include <map>
#include <string>

struct SceneNode;

struct NodeCosts {
  struct Cost {
    int triangles = 0;
    double blocks = 0;     // 4 x 4 blocks shaded, summed over the draws; -1 when the driver cannot count them
    double fragments = 0;  // fragments that passed the depth test
    double ms = 0;         // time of the draws alone
  };

  // Around one node's draw.
  void begin();
  void end(const SceneNode& node);

  // By model file, summed over every frame measured.
  std::map<std::string, Cost> byModel;

 private:
  GLuint queries_[2] = {0, 0};  // shader invocations, samples passed
  double startMs_ = 0;
};
