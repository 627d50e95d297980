// Where a lit-scene program takes its inputs; looked up once per program, since programs never change.
#pragma once

#include <GL/glew.h>

#include <cstddef>
#include <vector>

struct PhongLocations {
  static constexpr size_t kMaxLights = 8;  // as many as the lit-scene program's light arrays hold

  // Looks the names up when `program` is new to this record, and the indexed light names up to
  // `lightTotal`.
  void find(GLuint program, size_t lightTotal);

  GLuint program = 0;  // the program these belong to
  GLint transform = -1;
  GLint view = -1;
  GLint transposedInverseTransform = -1;
  GLint projection = -1;
  GLint lightMatrix = -1;
  GLint lightProjection = -1;
  GLint inverseView = -1;
  GLint lightCount = -1;
  GLint lightIntensity = -1;
  GLint ambient = -1;
  GLint diffuse = -1;
  GLint specular = -1;
  GLint shininess = -1;
  GLint colorTexture = -1;
  GLint bumpTexture = -1;
  GLint shadowMap = -1;
  struct IndexedLight {
    GLint position = -1;   // "in_lightpos[i]"
    GLint intensity = -1;  // "in_lightintensity[i]"
  };
  std::vector<IndexedLight> lights;

  long frameUniformsOf = 0;  // the frame whose shared values the program holds (FrameUniforms)
};
