// Reads the shipped OBJ models straight from the data folder, independent of the game's own loader, so
// that model tests judge the files themselves.
#pragma once

#include <cstdio>
#include <glm/glm.hpp>
#include <string>
#include <vector>

struct ModelCorner {
  glm::dvec3 position{0.0};
  glm::dvec3 normal{0.0};
  glm::dvec2 uv{0.0};
};

struct ModelFace {
  ModelCorner corners[3];
  std::string material;
};

inline std::string modelPath(const std::string& file) {
  return std::string(HQ_SOURCE_DIR) + "/data/Harrowquill2/models/" + file;
}

// Triangles of an OBJ file made of v, vt, vn and v/vt/vn triangles; empty when the file is missing.
inline std::vector<ModelFace> readModel(const std::string& file) {
  std::vector<ModelFace> faces;
  std::vector<glm::dvec3> positions, normals;
  std::vector<glm::dvec2> uvs;
  FILE* in = std::fopen(modelPath(file).c_str(), "r");
  if (!in) return faces;
  char line[512];
  std::string material;
  while (std::fgets(line, sizeof line, in)) {
    double a, b, c;
    unsigned p[3], t[3], n[3];
    char name[256];
    if (std::sscanf(line, "v %lf %lf %lf", &a, &b, &c) == 3)
      positions.push_back({a, b, c});
    else if (std::sscanf(line, "vt %lf %lf", &a, &b) == 2)
      uvs.push_back({a, b});
    else if (std::sscanf(line, "vn %lf %lf %lf", &a, &b, &c) == 3)
      normals.push_back({a, b, c});
    else if (std::sscanf(line, "usemtl %255s", name) == 1)
      material = name;
    else if (std::sscanf(line, "f %u/%u/%u %u/%u/%u %u/%u/%u", &p[0], &t[0], &n[0], &p[1], &t[1], &n[1],
                         &p[2], &t[2], &n[2]) == 9) {
      ModelFace f;
      f.material = material;
      for (int i = 0; i < 3; ++i)
        f.corners[i] = {positions.at(p[i] - 1), normals.at(n[i] - 1), uvs.at(t[i] - 1)};
      faces.push_back(f);
    }
  }
  std::fclose(in);
  return faces;
}

// The reference driving line: "x y z" per line, world coordinates.
inline std::vector<glm::dvec3> readCoursePath() {
  std::vector<glm::dvec3> points;
  FILE* in = std::fopen(modelPath("course_path.txt").c_str(), "r");
  if (!in) return points;
  double x, y, z;
  while (std::fscanf(in, "%lf %lf %lf", &x, &y, &z) == 3) points.push_back({x, y, z});
  std::fclose(in);
  return points;
}
