/*
 * Halves an RGBA image by averaging blocks of 2 x 2 texels, each channel by itself.
 */
#include "assets/mipmap_level.h"

#include <algorithm>
#include <cstddef>

std::vector<unsigned char> nextMipmapLevel(const unsigned char* rgba, int width, int height, int& newWidth,
                                           int& newHeight) {
  newWidth = std::max(1, width / 2);
  newHeight = std::max(1, height / 2);
  std::vector<unsigned char> out(4 * static_cast<size_t>(newWidth) * newHeight);
  for (int y = 0; y < newHeight; ++y) {
    // The clamp counts where a side is 1: both samples then take the same row. An odd height
    // leaves its last row out: 5 rows give 2, read from rows 0 to 3.
    const int y0 = std::min(2 * y, height - 1), y1 = std::min(2 * y + 1, height - 1);
    for (int x = 0; x < newWidth; ++x) {
      const int x0 = std::min(2 * x, width - 1), x1 = std::min(2 * x + 1, width - 1);
      for (int c = 0; c < 4; ++c) {
        auto at = [&](int sx, int sy) { return int(rgba[4 * (static_cast<size_t>(sy) * width + sx) + c]); };
        // Adding 2 rounds to nearest: 0, 0, 1 and 1 give 4 / 4 = 1.
        out[4 * (static_cast<size_t>(y) * newWidth + x) + c] =
            static_cast<unsigned char>((at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1) + 2) / 4);
      }
    }
  }
  return out;
}
