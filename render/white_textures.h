// Which textures hold nothing but white, as far as the lit-scene program can tell: a bump image like that
// means "no bump map", and such nodes can take the build without bump mapping.
#pragma once

#include <GL/glew.h>

#include <unordered_map>

struct WhiteTextures {
  // True when every texel of `texture` has each colour channel above the program's 0.98. Read back
  // once per texture: the game never changes a texture's image.
  bool plainWhite(GLuint texture);

 private:
  std::unordered_map<GLuint, bool> known_;
};
