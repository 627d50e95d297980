/*
 * Compresses RGBA images to DXT1 or DXT5 block by block, and turns compressed levels back into
 * texels. On the way in, each mipmap level is cut into 4 x 4 blocks; a block's colours are fitted
 * to a line, refined once, and packed with two bits a texel, and DXT5 puts an alpha half in front.
 * Large levels are split between two threads that write separate parts of one buffer and share
 * nothing else that changes. The decoder works from the stored bytes alone, so it also reads the
 * endpoint orders that the encoder does not write.
 */
#include "assets/dxt_codec.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <glm/glm.hpp>
#include <system_error>
#include <thread>
#include <vector>

#include "assets/mipmap_level.h"

namespace dxt {
namespace {

constexpr int kTexels = kBlockSide * kBlockSide;

// Red, green and blue on the 0-255 scale, as floats.
using Colour = glm::vec3;

using BlockColours = std::array<Colour, kTexels>;

// Alpha is dropped here, so the colour fit gives a transparent texel the same weight as an opaque
// one.
BlockColours coloursOf(const Block& texels) {
  BlockColours colours;
  for (int i = 0; i < kTexels; ++i)
    colours[i] = {float(texels[4 * i]), float(texels[4 * i + 1]), float(texels[4 * i + 2])};
  return colours;
}

// 5:6:5 bits, and back to 8 bits a channel the way the decoder widens them (the top bits repeated).
uint16_t packed(Colour c) {
  // Rounds to the nearest step: 128 in five bits is 15.56, stored as 16. The clamp matters because
  // fitted endpoints can lie outside 0-255, and an overlarge value would spill into the
  // neighbouring channel's bits.
  auto bits = [](float v, int top) {
    return static_cast<int>(std::clamp(v, 0.0f, 255.0f) * top / 255.0f + 0.5f);
  };
  return static_cast<uint16_t>(bits(c.r, 31) << 11 | bits(c.g, 63) << 5 | bits(c.b, 31));
}

Colour unpacked(uint16_t c) {
  // Repeating the top bits makes the ends of the range exact: 31 widens to 248 + 7 = 255 and 0
  // stays 0, while 16 gives 128 + 4 = 132.
  const int r = c >> 11, g = (c >> 5) & 63, b = c & 31;
  return {float(r << 3 | r >> 2), float(g << 2 | g >> 4), float(b << 3 | b >> 2)};
}

// The four colours of a block whose first endpoint is the larger: both ends and two between.
std::array<Colour, 4> paletteOf(uint16_t first, uint16_t second) {
  const Colour a = unpacked(first), b = unpacked(second);
  return {a, b, (a * 2.0f + b) * (1.0f / 3.0f), (a + b * 2.0f) * (1.0f / 3.0f)};
}

// A candidate encoding of one block: packed endpoints, a palette index for each texel, and the
// summed squared colour distance that lets two candidates be compared.
struct ColourFit {
  uint16_t first = 0;
  uint16_t second = 0;
  std::array<int, kTexels> index{};
  float error = INFINITY;
};

// Each texel takes the palette colour nearest to where it falls along the line between the endpoints: the
// palette lies on that line, so this is one projection a texel instead of four distances.
ColourFit fitTo(const BlockColours& texels, Colour firstEnd, Colour secondEnd) {
  ColourFit fit;
  fit.first = packed(firstEnd);
  fit.second = packed(secondEnd);
  // The palette comes from the endpoints after packing, so the indices and the error account for
  // the precision lost in 5:6:5.
  const std::array<Colour, 4> palette = paletteOf(fit.first, fit.second);
  const Colour line = palette[0] - palette[1];
  const float lengthSquared = glm::dot(line, line);
  // Palette order is not order along the line: entry 0 is the first end, 1 the second, 2 lies two
  // thirds of the way to the first and 3 one third.
  constexpr int kIndexAtStep[4] = {1, 3, 2, 0};  // thirds of the way from the second end to the first
  fit.error = 0;
  for (int i = 0; i < kTexels; ++i) {
    const Colour texel = texels[i];
    // Two ends that pack to the same number leave no line to project on; zero avoids the division,
    // and every palette entry is the same colour then anyway.
    const float along = lengthSquared > 0 ? glm::dot(texel - palette[1], line) / lengthSquared : 0.0f;
    // A texel 0.6 of the way to the first end gives 0.6 * 3 + 0.5 = 2.3, so step 2 and palette
    // index 2.
    fit.index[i] = kIndexAtStep[static_cast<int>(std::clamp(along, 0.0f, 1.0f) * 3.0f + 0.5f)];
    const Colour d = texel - palette[fit.index[i]];
    fit.error += glm::dot(d, d);
  }
  return fit;
}

// The endpoints that bring the chosen mix of each texel closest to it, in the least-squares sense.
bool leastSquaresEnds(const BlockColours& texels, const ColourFit& fit, Colour& firstEnd, Colour& secondEnd) {
  // The first end's share in each entry, in the order paletteOf builds them; the second end has
  // the rest. The two must stay in step.
  constexpr float kShareOfFirst[4] = {1.0f, 0.0f, 2.0f / 3.0f, 1.0f / 3.0f};
  float aa = 0, ab = 0, bb = 0;
  Colour ax(0.0f), bx(0.0f);
  for (int i = 0; i < kTexels; ++i) {
    const float a = kShareOfFirst[fit.index[i]], b = 1.0f - a;
    aa += a * a;
    ab += a * b;
    bb += b * b;
    ax = ax + texels[i] * a;
    bx = bx + texels[i] * b;
  }
  // The sums form a 2 x 2 system shared by all three channels: aa * first + ab * second = ax, and
  // ab * first + bb * second = bx. When every texel has the same index the equations are multiples
  // of each other and det is zero up to rounding; the ends are then left as they were.
  const float det = aa * bb - ab * ab;
  if (std::fabs(det) < 1e-6f) return false;
  firstEnd = (ax * bb - bx * ab) * (1.0f / det);
  secondEnd = (bx * aa - ax * ab) * (1.0f / det);
  return true;
}

// The direction along which the block's colours spread most: a few steps of the power iteration on their
// covariance.
Colour mainAxis(const BlockColours& texels, Colour mean) {
  // The matrix is symmetric, so six sums stand for nine. They are not divided by the texel count:
  // that only scales the result, and each step below normalises it.
  float cov[6] = {};  // rr rg rb gg gb bb
  for (int i = 0; i < kTexels; ++i) {
    const Colour d = texels[i] - mean;
    cov[0] += d.r * d.r, cov[1] += d.r * d.g, cov[2] += d.r * d.b;
    cov[3] += d.g * d.g, cov[4] += d.g * d.b, cov[5] += d.b * d.b;
  }
  Colour lowest = texels[0], highest = texels[0];
  for (const Colour& c : texels) {
    lowest = glm::min(lowest, c);
    highest = glm::max(highest, c);
  }
  // Starting from the box's diagonal, a few steps settle: blocks mostly spread along one line.
  Colour axis = highest - lowest;
  // A block of one colour has no direction. The zero axis makes every projection zero, so both
  // ends land on the mean.
  if (glm::dot(axis, axis) == 0.0f) return Colour(0.0f);
  for (int step = 0; step < 4; ++step) {
    const Colour next{cov[0] * axis.r + cov[1] * axis.g + cov[2] * axis.b,
                      cov[1] * axis.r + cov[3] * axis.g + cov[4] * axis.b,
                      cov[2] * axis.r + cov[4] * axis.g + cov[5] * axis.b};
    const float length = std::sqrt(glm::dot(next, next));
    if (length < 1e-6f) return Colour(0.0f);
    axis = next * (1.0f / length);
  }
  return axis;
}

// Projects the texels on the main axis, takes the two extremes as first endpoints, then solves
// once for better ones using the indices those gave.
ColourFit bestColourFit(const BlockColours& texels) {
  Colour mean(0.0f);
  for (int i = 0; i < kTexels; ++i) mean = mean + texels[i];
  mean = mean * (1.0f / kTexels);
  const Colour axis = mainAxis(texels, mean);
  // Zero is a sound start for both, since the projections are measured from the mean and so lie on
  // both sides of it.
  float lowest = 0, highest = 0;
  for (int i = 0; i < kTexels; ++i) {
    const float t = glm::dot(texels[i] - mean, axis);
    lowest = std::min(lowest, t);
    highest = std::max(highest, t);
  }
  Colour firstEnd = mean + axis * highest, secondEnd = mean + axis * lowest;
  ColourFit best = fitTo(texels, firstEnd, secondEnd);
  if (leastSquaresEnds(texels, best, firstEnd, secondEnd)) {
    ColourFit refined = fitTo(texels, firstEnd, secondEnd);
    // The solution is best only before packing and with the old indices, so it can come out worse
    // after rounding; the first fit stays unless the error really falls.
    if (refined.error < best.error) best = refined;
  }
  return best;
}

// DXT1's four-colour mode needs the first endpoint to be the larger number; equal endpoints would mean
// its three-colour mode, whose last index is transparent black.
void writeColourBlock(ColourFit fit, unsigned char* out) {
  if (fit.first < fit.second) {
    std::swap(fit.first, fit.second);
    // Exchanging the ends mirrors the palette: 0 and 1 change places, and so do 2 and 3, which
    // keeps each texel's colour.
    constexpr int kSwapped[4] = {1, 0, 3, 2};
    for (int& i : fit.index) i = kSwapped[i];
  }
  // With equal endpoints the indices stay zero, whatever the fit chose, so no texel can reach the
  // transparent entry.
  uint32_t indices = 0;
  if (fit.first != fit.second)
    for (int i = 0; i < kTexels; ++i) indices |= static_cast<uint32_t>(fit.index[i]) << (2 * i);
  // Written out byte by byte, low byte first, so the layout does not depend on the machine's byte
  // order. Texel 0 sits in the lowest two bits.
  const uint8_t bytes[8] = {uint8_t(fit.first),       uint8_t(fit.first >> 8), uint8_t(fit.second),
                            uint8_t(fit.second >> 8), uint8_t(indices),        uint8_t(indices >> 8),
                            uint8_t(indices >> 16),   uint8_t(indices >> 24)};
  std::copy(bytes, bytes + 8, out);
}

// DXT5's alpha: the block's highest and lowest alpha and six steps between, three bits a texel.
void writeAlphaBlock(const Block& texels, unsigned char* out) {
  int highest = 0, lowest = 255;
  for (int i = 0; i < kTexels; ++i) {
    highest = std::max<int>(highest, texels[4 * i + 3]);
    lowest = std::min<int>(lowest, texels[4 * i + 3]);
  }
  out[0] = static_cast<unsigned char>(highest);
  out[1] = static_cast<unsigned char>(lowest);
  uint64_t indices = 0;
  // The higher alpha goes first, which selects the mode with six steps between. For a block of one
  // alpha the indices stay zero, and index 0 is that alpha in either mode.
  if (highest > lowest) {
    int levels[8] = {highest, lowest};
    // For 255 and 0 this gives 218 at k = 2, falling to 36 at k = 7. The decoder uses the same
    // division, so the nearest level found here is the one it reproduces.
    for (int k = 2; k < 8; ++k) levels[k] = ((8 - k) * highest + (k - 1) * lowest) / 7;
    for (int i = 0; i < kTexels; ++i) {
      int best = 0;
      for (int k = 1; k < 8; ++k)
        if (std::abs(levels[k] - texels[4 * i + 3]) < std::abs(levels[best] - texels[4 * i + 3])) best = k;
      indices |= static_cast<uint64_t>(best) << (3 * i);
    }
  }
  for (int byte = 0; byte < 6; ++byte) out[2 + byte] = static_cast<unsigned char>(indices >> (8 * byte));
}

// The block whose lower left texel is (x, y); texels past the image's edge repeat its last row or column.
Block blockAt(const unsigned char* rgba, int width, int height, int x, int y) {
  Block block;
  for (int row = 0; row < kBlockSide; ++row) {
    for (int column = 0; column < kBlockSide; ++column) {
      // Clamping lets the small mipmap levels fill whole blocks: in a 1 x 1 level all sixteen
      // texels are copies of the one.
      const int sx = std::min(x + column, width - 1), sy = std::min(y + row, height - 1);
      const unsigned char* texel = &rgba[4 * (static_cast<size_t>(sy) * width + sx)];
      std::copy(texel, texel + 4, &block[4 * (row * kBlockSide + column)]);
    }
  }
  return block;
}

// Rows are counted in texels, and firstRow must be a multiple of the block side. The full height
// is still passed, because a block's edge is clamped to the image and not to this share of it.
void compressRows(const unsigned char* rgba, int width, int height, bool opaque, int firstRow, int endRow,
                  unsigned char* out) {
  const size_t blockBytes = opaque ? 8 : 16;
  for (int y = firstRow; y < endRow; y += kBlockSide) {
    for (int x = 0; x < width; x += kBlockSide, out += blockBytes) {
      const Block block = blockAt(rgba, width, height, x, y);
      if (opaque) {
        const auto bytes = encodeColour(block);
        std::copy(bytes.begin(), bytes.end(), out);
      } else {
        const auto bytes = encodeWithAlpha(block);
        std::copy(bytes.begin(), bytes.end(), out);
      }
    }
  }
}

// A large level is shared between two threads, half its rows of blocks each: start-up has two cores.
std::vector<unsigned char> compressLevel(const unsigned char* rgba, int width, int height, bool opaque) {
  constexpr int kRowsWorthAThread = 64;
  const size_t blockBytes = opaque ? 8 : 16;
  const int blockRows = (height + kBlockSide - 1) / kBlockSide;
  const size_t rowBytes = static_cast<size_t>((width + kBlockSide - 1) / kBlockSide) * blockBytes;
  // Sized in full before any thread starts: both halves write through pointers into it, so it must
  // not grow afterwards.
  std::vector<unsigned char> blocks(rowBytes * blockRows);
  if (blockRows < kRowsWorthAThread) {
    compressRows(rgba, width, height, opaque, 0, height, blocks.data());
    return blocks;
  }
  // A height of 512 gives 128 rows of blocks: one half takes texel rows 0 to 255, the other starts
  // at 256 and writes from block row 64 on. With an odd count the second half has one row more.
  const int half = blockRows / 2;
  auto lowerHalf = [&] { compressRows(rgba, width, height, opaque, 0, half * kBlockSide, blocks.data()); };
  std::thread lower;
  try {
    lower = std::thread(lowerHalf);
  } catch (const std::system_error&) {
    lowerHalf();  // no thread to be had: this one does both halves
  }
  compressRows(rgba, width, height, opaque, half * kBlockSide, height, blocks.data() + rowBytes * half);
  // The other thread writes into blocks and refers to this function's locals, so it must finish
  // before the return. If it never started there is nothing to join.
  if (lower.joinable()) lower.join();
  return blocks;
}

}  // namespace

std::array<unsigned char, 8> encodeColour(const Block& texels) {
  std::array<unsigned char, 8> out{};
  writeColourBlock(bestColourFit(coloursOf(texels)), out.data());
  return out;
}

std::array<unsigned char, 16> encodeWithAlpha(const Block& texels) {
  std::array<unsigned char, 16> out{};
  writeAlphaBlock(texels, out.data());
  writeColourBlock(bestColourFit(coloursOf(texels)), out.data() + 8);
  return out;
}

CompressedImage compressWithMipmaps(const unsigned char* rgba, int width, int height, bool opaque) {
  CompressedImage image;
  image.internalFormat = opaque ? GL_COMPRESSED_RGB_S3TC_DXT1_EXT : GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
  std::vector<unsigned char> level;
  // The caller's buffer serves the first level only; after that this points into level and must be
  // set again whenever level is replaced. Each level is made from uncompressed texels, so
  // compression errors do not build up down the chain.
  const unsigned char* texels = rgba;
  for (;;) {
    image.levels.push_back({width, height, compressLevel(texels, width, height, opaque)});
    if (width == 1 && height == 1) break;
    level = nextMipmapLevel(texels, width, height, width, height);
    texels = level.data();
  }
  return image;
}

namespace {

// Fills all four channels of the sixteen texels. In DXT5 the order of the endpoints means nothing
// for colour, so the caller turns the three-colour mode off there.
void decodeColourBlock(const unsigned char* bytes, bool threeColourMode, unsigned char* texels) {
  const uint16_t first = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
  const uint16_t second = static_cast<uint16_t>(bytes[2] | bytes[3] << 8);
  const Colour a = unpacked(first), b = unpacked(second);
  const bool fourColours = first > second || !threeColourMode;
  int palette[4][4];
  for (int c = 0; c < 3; ++c) {
    // Unpacked channels are whole numbers, so the casts lose nothing, and the integer divisions
    // below round down: ends 8 and 0 give 16 / 3 = 5.
    const int x = static_cast<int>((&a.r)[c]), y = static_cast<int>((&b.r)[c]);
    palette[0][c] = x;
    palette[1][c] = y;
    palette[2][c] = fourColours ? (2 * x + y) / 3 : (x + y) / 2;
    palette[3][c] = fourColours ? (x + 2 * y) / 3 : 0;
  }
  for (int p = 0; p < 4; ++p) palette[p][3] = fourColours || p < 3 ? 255 : 0;
  // The top byte is made unsigned before its shift, since shifting it by 24 as an int could reach
  // the sign bit.
  const uint32_t indices =
      static_cast<uint32_t>(bytes[4] | bytes[5] << 8 | bytes[6] << 16) | uint32_t(bytes[7]) << 24;
  for (int i = 0; i < kTexels; ++i)
    for (int c = 0; c < 4; ++c)
      texels[4 * i + c] = static_cast<unsigned char>(palette[(indices >> (2 * i)) & 3][c]);
}

void decodeAlphaBlock(const unsigned char* bytes, unsigned char* texels) {
  const int first = bytes[0], second = bytes[1];
  int levels[8] = {first, second};
  // A larger first alpha means six steps between; otherwise there are four, and the last two
  // entries are fixed at 0 and 255. With 0 and 100, entry 2 is 100 / 5 = 20.
  for (int k = 2; k < 8; ++k)
    levels[k] = first > second ? ((8 - k) * first + (k - 1) * second) / 7
                : k < 6        ? ((6 - k) * first + (k - 1) * second) / 5
                               : (k == 6 ? 0 : 255);
  uint64_t indices = 0;
  for (int byte = 0; byte < 6; ++byte) indices |= static_cast<uint64_t>(bytes[2 + byte]) << (8 * byte);
  for (int i = 0; i < kTexels; ++i)
    texels[4 * i + 3] = static_cast<unsigned char>(levels[(indices >> (3 * i)) & 7]);
}

}  // namespace

std::vector<unsigned char> decodeLevel(const CompressedImage::Level& level, unsigned int internalFormat) {
  const bool withAlpha = internalFormat == GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
  if (!withAlpha && internalFormat != GL_COMPRESSED_RGB_S3TC_DXT1_EXT) return {};
  const size_t blockBytes = withAlpha ? 16 : 8;
  const int across = (level.width + kBlockSide - 1) / kBlockSide,
            down = (level.height + kBlockSide - 1) / kBlockSide;
  // The block count must match exactly before anything is read, as the loops below index the
  // blocks without further checks.
  if (level.width <= 0 || level.height <= 0 || level.blocks.size() != blockBytes * across * down) return {};
  std::vector<unsigned char> rgba(4 * static_cast<size_t>(level.width) * level.height);
  for (int by = 0; by < down; ++by) {
    for (int bx = 0; bx < across; ++bx) {
      const unsigned char* bytes = &level.blocks[blockBytes * (static_cast<size_t>(by) * across + bx)];
      Block texels;
      decodeColourBlock(withAlpha ? bytes + 8 : bytes, !withAlpha, texels.data());
      // Has to follow the colour block, which sets every alpha to 255 in this format.
      if (withAlpha) decodeAlphaBlock(bytes, texels.data());
      // Drops the padding of blocks that overhang the edge: a level 5 texels wide has two blocks
      // across, and the second yields one column.
      for (int row = 0; row < kBlockSide && by * kBlockSide + row < level.height; ++row)
        for (int column = 0; column < kBlockSide && bx * kBlockSide + column < level.width; ++column)
          std::copy_n(&texels[4 * (row * kBlockSide + column)], 4,
                      &rgba[4 * (static_cast<size_t>(by * kBlockSide + row) * level.width + bx * kBlockSide +
                                 column)]);
    }
  }
  return rgba;
}

}  // namespace dxt
