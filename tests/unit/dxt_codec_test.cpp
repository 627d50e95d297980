// Guards our S3TC compressor and decoder: blocks that S3TC can hold exactly come back exactly, an opaque
// image never gets DXT1's transparent black (the three-colour mode), a natural image stays close to its
// source, the mipmap chain runs down to 1 x 1 for any size, and a level whose bytes do not fit its size
// is refused rather than read past its end.
#include "assets/dxt_codec.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// A value a 5- or 6-bit channel widens back to exactly.
unsigned char exactIn(int bits, int value) {
  const int top = (1 << bits) - 1;
  const int stored = value * top / 255;
  return static_cast<unsigned char>(bits == 5 ? (stored << 3 | stored >> 2) : (stored << 2 | stored >> 4));
}

dxt::Block solidBlock(unsigned char r, unsigned char g, unsigned char b, unsigned char a) {
  dxt::Block block;
  for (int i = 0; i < 16; ++i) {
    block[4 * i] = r;
    block[4 * i + 1] = g;
    block[4 * i + 2] = b;
    block[4 * i + 3] = a;
  }
  return block;
}

std::vector<unsigned char> decodedBlock(const unsigned char* bytes, size_t size, unsigned int format) {
  return dxt::decodeLevel({4, 4, std::vector<unsigned char>(bytes, bytes + size)}, format);
}

TEST(DxtCodec, BlocksS3tcHoldsExactlyComeBackExactly) {
  const unsigned char red = exactIn(5, 200), green = exactIn(6, 90), blue = exactIn(5, 30);
  dxt::Block twoColours = solidBlock(red, green, blue, 255);
  for (int i = 0; i < 16; i += 3) {
    twoColours[4 * i] = exactIn(5, 10);
    twoColours[4 * i + 1] = exactIn(6, 250);
    twoColours[4 * i + 2] = exactIn(5, 128);
  }
  dxt::Block twoAlphas = twoColours;
  for (int i = 0; i < 16; ++i) twoAlphas[4 * i + 3] = i % 2 ? 17 : 240;
  const struct {
    const char* name;
    dxt::Block block;
  } cases[] = {{"white", solidBlock(255, 255, 255, 255)},
               {"black", solidBlock(0, 0, 0, 255)},
               {"one colour", solidBlock(red, green, blue, 255)},
               {"two colours", twoColours},
               {"two colours, two alphas", twoAlphas}};
  for (const auto& c : cases) {
    const std::vector<unsigned char> expected(c.block.begin(), c.block.end());
    const auto withAlpha = dxt::encodeWithAlpha(c.block);
    EXPECT_EQ(decodedBlock(withAlpha.data(), withAlpha.size(), GL_COMPRESSED_RGBA_S3TC_DXT5_EXT), expected)
        << c.name << ", DXT5";
    if (c.block[3] != 255 || c.block[7] != 255) continue;
    const auto colour = dxt::encodeColour(c.block);
    EXPECT_EQ(decodedBlock(colour.data(), colour.size(), GL_COMPRESSED_RGB_S3TC_DXT1_EXT), expected)
        << c.name << ", DXT1";
  }
}

// Equal endpoints, or a first endpoint below the second, would switch a DXT1 block to three colours and
// transparent black: holes in an opaque image.
TEST(DxtCodec, OpaqueBlocksStayOpaque) {
  std::mt19937 random(7);
  for (int n = 0; n < 2000; ++n) {
    dxt::Block block;
    const int spread = n % 4 == 0 ? 0 : n % 4 == 1 ? 3 : 255;  // solid, nearly solid, anything
    const int base = static_cast<int>(random() % 256);
    for (int i = 0; i < 16; ++i) {
      for (int c = 0; c < 3; ++c)
        block[4 * i + c] =
            static_cast<unsigned char>(std::clamp(base + int(random() % (spread + 1)), 0, 255));
      block[4 * i + 3] = 255;
    }
    const auto bytes = dxt::encodeColour(block);
    const int first = bytes[0] | bytes[1] << 8, second = bytes[2] | bytes[3] << 8;
    const bool allFirst = bytes[4] == 0 && bytes[5] == 0 && bytes[6] == 0 && bytes[7] == 0;
    ASSERT_TRUE(first > second || allFirst) << "block " << n;
    const auto texels = decodedBlock(bytes.data(), bytes.size(), GL_COMPRESSED_RGB_S3TC_DXT1_EXT);
    for (int i = 0; i < 16; ++i) ASSERT_EQ(texels[4 * i + 3], 255) << "block " << n;
  }
}

// A smooth picture with fine noise on it, like the shipped images: the error stays at what 5:6:5 colours
// and four steps a block allow.
TEST(DxtCodec, NaturalImageStaysCloseToItsSource) {
  constexpr int kSide = 64;
  std::mt19937 random(3);
  std::vector<unsigned char> rgba(4 * kSide * kSide);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      unsigned char* texel = &rgba[4 * (y * kSide + x)];
      texel[0] = static_cast<unsigned char>(std::clamp(3 * x + int(random() % 9), 0, 255));
      texel[1] = static_cast<unsigned char>(std::clamp(2 * y + 40 + int(random() % 9), 0, 255));
      texel[2] = static_cast<unsigned char>(std::clamp(x + y + int(random() % 9), 0, 255));
      texel[3] = static_cast<unsigned char>(255 - 2 * y);
    }
  }
  for (bool opaque : {true, false}) {
    const CompressedImage image = dxt::compressWithMipmaps(rgba.data(), kSide, kSide, opaque);
    const std::vector<unsigned char> back = dxt::decodeLevel(image.levels[0], image.internalFormat);
    ASSERT_EQ(back.size(), rgba.size());
    double colourError = 0, alphaError = 0;
    for (size_t i = 0; i < rgba.size(); ++i) {
      const double d = double(back[i]) - rgba[i];
      (i % 4 == 3 ? alphaError : colourError) += d * d;
    }
    EXPECT_LT(std::sqrt(colourError / (3 * kSide * kSide)), 4.0) << (opaque ? "DXT1" : "DXT5");
    if (!opaque) {
      EXPECT_LT(std::sqrt(alphaError / (kSide * kSide)), 2.0);
    }
  }
}

TEST(DxtCodec, MipmapChainRunsDownToOneTexelForAnySize) {
  const struct { int width, height; } sizes[] = {{64, 64}, {12, 20}, {64, 320}, {4, 4}, {1024, 4}};
  for (const auto& size : sizes) {
    const std::vector<unsigned char> rgba(4 * static_cast<size_t>(size.width) * size.height, 128);
    for (bool opaque : {true, false}) {
      const CompressedImage image = dxt::compressWithMipmaps(rgba.data(), size.width, size.height, opaque);
      EXPECT_TRUE(image.complete()) << size.width << " x " << size.height;
      EXPECT_EQ(image.internalFormat,
                opaque ? GL_COMPRESSED_RGB_S3TC_DXT1_EXT : GL_COMPRESSED_RGBA_S3TC_DXT5_EXT);
    }
  }
}

TEST(DxtCodec, LevelWhoseBytesDoNotFitItsSizeIsRefused) {
  const CompressedImage::Level cases[] = {{8, 8, std::vector<unsigned char>(8 * 3)},
                                          {8, 8, std::vector<unsigned char>(8 * 5)},
                                          {0, 8, {}},
                                          {-4, 4, std::vector<unsigned char>(8)}};
  for (const auto& level : cases)
    EXPECT_TRUE(dxt::decodeLevel(level, GL_COMPRESSED_RGB_S3TC_DXT1_EXT).empty()) << level.blocks.size();
  EXPECT_TRUE(dxt::decodeLevel({4, 4, std::vector<unsigned char>(8)}, GL_RGBA).empty());
}

}  // namespace
