// The lowest values a texture's texels hold, so that questions about a whole image ("is every texel
// opaque?") need no read-back of the image from the GL. Kept for every texture made from an image or a
// generated picture, and stored in the texture cache with the compressed levels, so that a start from the
// cache knows them at once.
#pragma once

#include <vector>

struct TextureSummary {
  int lowestColour = 0;  // the smallest red, green or blue value of any texel, 0-255
  int lowestAlpha = 0;   // the smallest alpha of any texel, 0-255

  // Of width x height RGBA texels.
  static TextureSummary of(const unsigned char* rgba, int width, int height);
  // Of level 0 of the bound 2D texture, as the GL hands it back in RGBA.
  static TextureSummary ofBoundTexture();

  // Files the summary of the GL texture with that name; summaryOf finds it, null for a texture never filed.
  static void remember(unsigned int texture, const TextureSummary& summary);
  static const TextureSummary* summaryOf(unsigned int texture);
};
