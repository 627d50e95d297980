// S3TC compression of the shipped images, ours against the GL driver's: for each image the time either
// takes for the whole mipmap chain, and the error of level 0 as the GL decodes it, against the decoded
// image (root mean square over the colour channels, in steps of 1/255). Run under an X display:
// build/tools/bench/dxt/bench_dxt
#include <GL/glew.h>
#include <IL/il.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/dxt_codec.h"
#include "platform/glfw2/glfw2.h"

namespace {

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool openContext() {
  using namespace glfw2;
  if (!glfwInit()) return false;
  // Hints apply to the next window opened, so they must come before glfwOpenWindow.
  glfwOpenWindowHint(hint::openglVersionMajor, 3);
  glfwOpenWindowHint(hint::openglVersionMinor, 2);
  glfwOpenWindowHint(hint::openglProfile, profile::core);
  glfwOpenWindowHint(hint::openglForwardCompat, 1);
  if (!glfwOpenWindow(64, 64, 8, 8, 8, 8, 24, 8, mode::window)) return false;
  // In a core profile GLEW may otherwise leave entry points unloaded, as the old extension string
  // is gone.
  glewExperimental = GL_TRUE;
  if (glewInit() != GLEW_OK) return false;
  // glewInit can leave an error behind in a core profile; reading it clears it for later checks.
  glGetError();
  return true;
}

// Root mean square difference of the colour channels of level 0 of the bound texture from `rgba`.
double errorOfBoundTexture(const unsigned char* rgba, int width, int height) {
  // Rows of four-byte pixels always meet GL's default pack alignment of 4, so the buffer needs no
  // padding.
  std::vector<unsigned char> decoded(4 * static_cast<size_t>(width) * height);
  // Reading back as RGBA makes the GL decompress the blocks, so both encoders are judged by the
  // same decoder.
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, decoded.data());
  double sum = 0;
  for (size_t i = 0; i < decoded.size(); ++i) {
    if (i % 4 == 3) continue;
    const double d = double(decoded[i]) - rgba[i];
    sum += d * d;
  }
  // Three channels per pixel were summed. In a 2 x 2 image with every channel off by 2, the sum is
  // 12 * 4 = 48, and sqrt(48 / 12) = 2.
  return std::sqrt(sum / (3.0 * width * height));
}

// Steps through the alpha bytes only, at 3, 7, 11 and so on, and stops at the first that isn't
// 255.
bool opaque(const unsigned char* rgba, int width, int height) {
  for (size_t i = 3; i < 4 * static_cast<size_t>(width) * height; i += 4)
    if (rgba[i] != 255) return false;
  return true;
}

}  // namespace

int main() {
  if (!openContext()) {
    std::fprintf(stderr, "no GL context: run under an X display\n");
    return 1;
  }
  ilInit();
  // Both origin calls must precede loading: DevIL then delivers the bottom row first, the row
  // order GL uses for textures.
  ilEnable(IL_ORIGIN_SET);
  ilOriginFunc(IL_ORIGIN_LOWER_LEFT);
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(HQ_SOURCE_DIR "/data/Harrowquill2/textures"))
    files.push_back(entry.path().string());
  // Directory iteration has no set order; sorting keeps the table comparable between runs.
  std::sort(files.begin(), files.end());
  std::printf("%-24s %11s  %8s %8s  %8s %8s\n", "image", "size", "ours s", "rms", "GL's s", "rms");
  double oursTotal = 0, driverTotal = 0;
  for (const std::string& file : files) {
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    if (!ilLoadImage(file.c_str())) continue;
    ilConvertImage(IL_RGBA, IL_UNSIGNED_BYTE);
    const int width = ilGetInteger(IL_IMAGE_WIDTH), height = ilGetInteger(IL_IMAGE_HEIGHT);
    // The pixels belong to DevIL and are read until the last error is measured, so the image is
    // deleted only at the end of the loop body.
    const unsigned char* rgba = ilGetData();
    // Scanned before the clock starts, so the check is not charged to our encoder.
    const bool solid = opaque(rgba, width, height);
    GLuint textures[2] = {};
    glGenTextures(2, textures);

    auto start = std::chrono::steady_clock::now();
    const CompressedImage ours = dxt::compressWithMipmaps(rgba, width, height, solid);
    glBindTexture(GL_TEXTURE_2D, textures[0]);
    for (size_t level = 0; level < ours.levels.size(); ++level) {
      const auto& l = ours.levels[level];
      glCompressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), ours.internalFormat, l.width, l.height,
                             0, static_cast<GLsizei>(l.blocks.size()), l.blocks.data());
    }
    // GL calls may return before their work is done. Waiting here puts the upload inside the
    // measured time, as the second glFinish does for the driver.
    glFinish();
    const double oursSeconds = secondsSince(start);
    // Needs textures[0] still bound, and runs after the clock has been read because the readback
    // is not part of the cost.
    const double oursError = errorOfBoundTexture(rgba, width, height);

    start = std::chrono::steady_clock::now();
    glBindTexture(GL_TEXTURE_2D, textures[1]);
    // Plain pixels with a compressed internal format make the driver do the compressing. Taking
    // the format from our result keeps the two errors comparable.
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(ours.internalFormat), width, height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, rgba);
    // Derives the smaller levels from level 0, so it has to follow the upload.
    glGenerateMipmap(GL_TEXTURE_2D);
    glFinish();
    const double driverSeconds = secondsSince(start);
    const double driverError = errorOfBoundTexture(rgba, width, height);

    std::printf("%-24s %5d x %-4d  %8.3f %8.2f  %8.3f %8.2f\n",
                std::filesystem::path(file).filename().c_str(), width, height, oursSeconds, oursError,
                driverSeconds, driverError);
    oursTotal += oursSeconds;
    driverTotal += driverSeconds;
    glDeleteTextures(2, textures);
    ilDeleteImages(1, &image);
  }
  std::printf("all images: ours %.2f s, the GL's %.2f s\n", oursTotal, driverTotal);
  return 0;
}
