// S3TC compression of our own, on the processor. The GL driver's compressor searches hard for the best
// endpoints and took more than a second of the first start; this one fits each block's endpoints to the
// line its colours lie along and refines them once by least squares, close in quality for a fraction of
// the time, and it can run where the GL cannot: on any thread.
#pragma once

#include <array>
#include <vector>

#include "assets/texture_cache.h"

namespace dxt {

constexpr int kBlockSide = 4;
using Block = std::array<unsigned char, 4 * kBlockSide * kBlockSide>;  // RGBA texels, row by row

// One DXT1 block (8 bytes, colour only) and one DXT5 block (16 bytes: alpha, then colour).
std::array<unsigned char, 8> encodeColour(const Block& texels);
std::array<unsigned char, 16> encodeWithAlpha(const Block& texels);

// The whole mipmap chain of an RGBA image (rows bottom first, as the GL takes them), each level half the
// one before by averaging 2 x 2 texels, down to 1 x 1: DXT1 when every texel is opaque, DXT5 otherwise.
// The summary is left for whoever reads the levels back.
CompressedImage compressWithMipmaps(const unsigned char* rgba, int width, int height, bool opaque);

// The RGBA texels of one compressed level, decoded as the GL decodes DXT1 and DXT5 (the interpolated
// colours rounded down); empty for a level whose blocks do not match its size or a format of another kind.
std::vector<unsigned char> decodeLevel(const CompressedImage::Level& level, unsigned int internalFormat);

}  // namespace dxt
