// Mipmap levels averaged on the processor. The compressor builds its chains with them, and so does the
// upload of images that stay uncompressed: the GL's own mipmap generation draws with a shader that the
// software rasteriser compiles afresh at every start, since its shader cache does not keep such shaders.
#pragma once

#include <vector>

// The level after an RGBA image's (rows of 4-byte texels): half its size, at least 1 each way, each texel
// the mean of the 2 x 2 texels under it (one row or column at an edge of 1).
std::vector<unsigned char> nextMipmapLevel(const unsigned char* rgba, int width, int height, int& newWidth,
                                           int& newHeight);
