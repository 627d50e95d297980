// One image file, or one of two generated images, turned into a GL texture with its full mipmap chain.
// Created on the heap (the pixel array alone is 256 KiB) and never freed; callers keep only the GL name.
#pragma once

#include <string>

#include "assets/texture_cache.h"

struct Texture {
  static constexpr int kGeneratedSide = 256;
  static constexpr int kGeneratedBytes = kGeneratedSide * kGeneratedSide * 4;

  // 8 x 8 black and white squares, black at the origin, opaque.
  void makeChecker();
  // Opaque white.
  void makeWhite();
  // Decodes folder + name with DevIL, bottom row first as GL expects, or takes its compressed levels from
  // the cache when the cache holds them for this very file. False when DevIL cannot load it; nothing is
  // printed. DevIL must have been initialised.
  bool load(const std::string& file);
  // Creates the GL texture (repeat, linear, with mipmaps) and returns its name, and lets DevIL free its
  // decoded image. A large image goes up S3TC-compressed (a quarter to an eighth of the memory) and, with
  // a cache folder, the compressed levels are kept there for the next start. A texture whose load failed
  // goes up as plain white. Needs a current context.
  unsigned int upload();

  std::string folder;                          // put before every file name
  std::string cacheFolder;                     // where compressed images are kept between starts; "" for none
  unsigned char pixels[kGeneratedBytes] = {};  // generated image, RGBA rows
  unsigned char* imageData = nullptr;          // decoded image, owned by DevIL until the upload
  unsigned int decodedImage = 0;               // DevIL's name for it; 0 once freed
  bool generated = false;
  int format = 0;  // as DevIL reports it (IL_IMAGE_FORMAT)
  int type = 0;    // as DevIL reports it (IL_IMAGE_TYPE)
  int width = 0;
  int height = 0;
  CompressedImage compressed;  // levels taken from the cache, until the upload
  std::string name;            // the file name load was given
  SourceStamp source;          // of that file, when a cache folder is set
  TextureSummary summary;      // of what went up, known after the upload

 private:
  bool compressible() const;
  void uploadCompressed() const;
  void keepInCache() const;
  void forgetDecodedImage();
};
