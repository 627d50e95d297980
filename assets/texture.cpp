#include "assets/texture.h"

#include <GL/glew.h>
#include <IL/il.h>

#include <cstring>

namespace {

constexpr unsigned char kOpaque = 255;
constexpr int kCheckerBit = 8;  // squares of 8 x 8 pixels

void uploadMipmaps() {
  // The renderer loads the EXT entry point at start-up; the core one does the same where it has not.
  if (glGenerateMipmapEXT) {
    glGenerateMipmapEXT(GL_TEXTURE_2D);
  } else if (glGenerateMipmap) {
    glGenerateMipmap(GL_TEXTURE_2D);
  }
}

}  // namespace

void Texture::makeChecker() {
  for (int y = 0; y < kGeneratedSide; ++y) {
    for (int x = 0; x < kGeneratedSide; ++x) {
      const unsigned char v = ((x ^ y) & kCheckerBit) ? 255 : 0;
      unsigned char* pixel = &pixels[4 * (kGeneratedSide * y + x)];
      pixel[0] = pixel[1] = pixel[2] = v;
      pixel[3] = kOpaque;
    }
  }
  width = height = kGeneratedSide;
  generated = true;
}

void Texture::makeWhite() {
  std::memset(pixels, 255, sizeof pixels);
  width = height = kGeneratedSide;
  generated = true;
}

bool Texture::load(const std::string& name) {
  const std::string path = folder + name;
  generated = false;
  ilEnable(IL_ORIGIN_SET);
  ilOriginFunc(IL_ORIGIN_LOWER_LEFT);
  ILuint image = 0;
  ilGenImages(1, &image);
  decodedImage = image;
  ilBindImage(image);
  if (!ilLoadImage(path.c_str())) return false;
  ilConvertImage(IL_RGBA, IL_UNSIGNED_BYTE);
  imageData = ilGetData();
  format = ilGetInteger(IL_IMAGE_FORMAT);
  type = ilGetInteger(IL_IMAGE_TYPE);
  width = ilGetInteger(IL_IMAGE_WIDTH);
  height = ilGetInteger(IL_IMAGE_HEIGHT);
  return true;
}

// The GL keeps its own copy: DevIL's would only hold a second one of every image for the whole run.
void Texture::forgetDecodedImage() {
  if (!decodedImage) return;
  ILuint image = decodedImage;
  ilDeleteImages(1, &image);
  decodedImage = 0;
  imageData = nullptr;
}

unsigned int Texture::upload() {
  const bool decoded = imageData != nullptr && width > 0 && height > 0;
  if (!generated && !decoded) makeWhite();  // a failed load: white rather than fields never set

  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  if (generated) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, static_cast<GLenum>(format),
                 static_cast<GLenum>(type), imageData);
  }
  uploadMipmaps();
  glBindTexture(GL_TEXTURE_2D, 0);
  forgetDecodedImage();
  return name;
}
