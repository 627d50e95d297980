// One image file, or one of two generated images, turned into a GL texture with its full mipmap chain.
// Created on the heap (the pixel array alone is 256 KiB) and never freed; callers keep only the GL name.
#pragma once

#include <string>

struct Texture {
  static constexpr int kGeneratedSide = 256;
  static constexpr int kGeneratedBytes = kGeneratedSide * kGeneratedSide * 4;

  // 8 x 8 black and white squares, black at the origin, opaque.
  void makeChecker();
  // Opaque white.
  void makeWhite();
  // Decodes folder + name with DevIL, bottom row first as GL expects. False when DevIL cannot load it;
  // nothing is printed. DevIL must have been initialised.
  bool load(const std::string& name);
  // Creates the GL texture (repeat, linear, with mipmaps) and returns its name, and lets DevIL free its
  // decoded image. A texture whose load failed goes up as plain white. Needs a current context and
  // glGenerateMipmapEXT loaded.
  unsigned int upload();

  std::string folder;                          // put before every file name
  unsigned char pixels[kGeneratedBytes] = {};  // generated image, RGBA rows
  unsigned char* imageData = nullptr;          // decoded image, owned by DevIL until the upload
  unsigned int decodedImage = 0;               // DevIL's name for it; 0 once freed
  bool generated = false;
  int format = 0;  // as DevIL reports it (IL_IMAGE_FORMAT)
  int type = 0;    // as DevIL reports it (IL_IMAGE_TYPE)
  int width = 0;
  int height = 0;

 private:
  void forgetDecodedImage();
};
