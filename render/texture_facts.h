// What the scene pass needs to know of a texture's image, read back once per texture: the game never
// changes an image once it is loaded.
#pragma once

#include <GL/glew.h>

#include <unordered_map>

struct TextureFacts {
  // True when every texel has each colour channel above the lit-scene program's 0.98: as a bump image that
  // means "no bump map", and such nodes can take the build without bump mapping.
  bool plainWhite(GLuint texture);
  // True when every texel is fully opaque: nothing drawn behind the texture can show through it.
  bool opaque(GLuint texture);

 private:
  struct Facts {
    bool plainWhite = false;
    bool opaque = false;
  };
  const Facts& factsOf(GLuint texture);

  std::unordered_map<GLuint, Facts> known_;
};
