#include "assets/texture.h"

#include <GL/glew.h>
#include <IL/il.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "assets/dxt_codec.h"
#include "assets/mipmap_level.h"
#include "assets/texture_summary.h"

namespace {

constexpr unsigned char kOpaque = 255;
constexpr int kCheckerBit = 8;  // squares of 8 x 8 pixels
// Smaller images cost little memory and S3TC's 4 x 4 blocks would blur their few pixels together.
constexpr int kSmallestCompressedSide = 64;
constexpr const char* kCacheSuffix = ".dxt";

bool everyPixelOpaque(const unsigned char* rgba, int width, int height) {
  const size_t bytes = 4 * static_cast<size_t>(width) * static_cast<size_t>(height);
  for (size_t i = 3; i < bytes; i += 4)
    if (rgba[i] != kOpaque) return false;
  return true;
}

// Levels 1 and on of an RGBA image whose level 0 the bound texture holds.
void uploadMipmaps(const unsigned char* rgba, int width, int height) {
  std::vector<unsigned char> level;
  for (GLint n = 1; width > 1 || height > 1; ++n) {
    level = nextMipmapLevel(rgba, width, height, width, height);
    rgba = level.data();
    glTexImage2D(GL_TEXTURE_2D, n, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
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

bool Texture::load(const std::string& file) {
  const std::string path = folder + file;
  generated = false;
  name = file;
  // The cache holds plain file names only: a name with a folder in it could reach outside the cache.
  const bool cached = !cacheFolder.empty() && file.find('/') == std::string::npos && source.read(path);
  if (cached && TextureCache{cacheFolder}.read(file + kCacheSuffix, source, compressed)) {
    format = GL_RGBA;
    type = GL_UNSIGNED_BYTE;
    width = compressed.levels[0].width;
    height = compressed.levels[0].height;
    return true;
  }
  if (!cached) source = SourceStamp{};
  ilEnable(IL_ORIGIN_SET);
  ilOriginFunc(IL_ORIGIN_LOWER_LEFT);
  ILuint image = 0;
  ilGenImages(1, &image);
  decodedImage = image;
  ilBindImage(image);
  // Everything after this reads four bytes a pixel.
  if (!ilLoadImage(path.c_str()) || !ilConvertImage(IL_RGBA, IL_UNSIGNED_BYTE)) return false;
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

// Large images go up S3TC-compressed; small ones, and those whose sides S3TC's 4 x 4 blocks do not fit,
// stay as decoded.
bool Texture::compressible() const {
  return width >= kSmallestCompressedSide && height >= kSmallestCompressedSide && width % 4 == 0 &&
         height % 4 == 0;
}

void Texture::uploadCompressed() const {
  for (size_t level = 0; level < compressed.levels.size(); ++level) {
    const CompressedImage::Level& l = compressed.levels[level];
    glCompressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), compressed.internalFormat, l.width,
                           l.height, 0, static_cast<GLsizei>(l.blocks.size()), l.blocks.data());
  }
}

// The compressed levels go to the cache with their summary, so that the next start uploads exactly what
// this one drew.
void Texture::keepInCache() const {
  if (cacheFolder.empty() || source.size == 0) return;
  TextureCache{cacheFolder}.write(name + kCacheSuffix, source, compressed);
}

unsigned int Texture::upload() {
  const bool decoded = imageData != nullptr && width > 0 && height > 0;
  const bool fromCache = !compressed.empty();
  if (!generated && !decoded && !fromCache) makeWhite();  // a failed load: white rather than fields never set

  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  // With a mipmapped filter set before level 0 goes up, Mesa makes room for the whole chain at once. With
  // GL_LINEAR it holds level 0 on its own, then the chain beside it, and keeps both until the first
  // mipmapped draw: three quarters of every image again, until the race first shows it.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  if (fromCache) {
    uploadCompressed();
    summary = compressed.summary;
  } else if (!generated && compressible()) {
    // DXT1 when every pixel is opaque, DXT5 otherwise.
    compressed =
        dxt::compressWithMipmaps(imageData, width, height, everyPixelOpaque(imageData, width, height));
    uploadCompressed();
    const std::vector<unsigned char> levelZero =
        dxt::decodeLevel(compressed.levels[0], compressed.internalFormat);
    summary = compressed.summary = TextureSummary::of(levelZero.data(), width, height);
    keepInCache();
  } else {
    // Generated, or decoded and converted to RGBA bytes by the load.
    const unsigned char* rgba = generated ? pixels : imageData;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    uploadMipmaps(rgba, width, height);
    summary = TextureSummary::of(rgba, width, height);
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  TextureSummary::remember(texture, summary);
  glBindTexture(GL_TEXTURE_2D, 0);
  forgetDecodedImage();
  compressed = CompressedImage{};
  return texture;
}
