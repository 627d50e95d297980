/*
 * Scans RGBA pixels for their smallest colour and alpha values and files such results in one
 * process-wide map under the GL texture name. Pixels come from the caller or from the bound
 * texture, and both take the same scan; filing is a separate call.
 */
#include "assets/texture_summary.h"

#include <GL/glew.h>

#include <algorithm>
#include <unordered_map>

namespace {

// Textures are made once at start-up and live until the process ends; so do their summaries.
std::unordered_map<unsigned int, TextureSummary>& filed() {
  static auto* summaries = new std::unordered_map<unsigned int, TextureSummary>();
  return *summaries;
}

}  // namespace

TextureSummary TextureSummary::of(const unsigned char* rgba, int width, int height) {
  const size_t bytes = 4 * static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0));
  if (bytes == 0) return TextureSummary{};  // an empty image promises nothing
  // Starts at the top of the range so that any texel can lower it: (200, 40, 90, 255) and (10, 60,
  // 70, 128) give 10 and 128.
  TextureSummary summary{255, 255};
  for (size_t i = 0; i < bytes; i += 4) {
    summary.lowestColour = std::min<int>({summary.lowestColour, rgba[i], rgba[i + 1], rgba[i + 2]});
    summary.lowestAlpha = std::min<int>(summary.lowestAlpha, rgba[i + 3]);
  }
  return summary;
}

TextureSummary TextureSummary::ofBoundTexture() {
  GLint width = 0, height = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
  // Four bytes a texel keep each row a multiple of 4, so the GL's default pack alignment adds no
  // padding.
  std::vector<unsigned char> texels(4 * static_cast<size_t>(std::max(width, 0)) * std::max(height, 0));
  if (!texels.empty()) glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  return of(texels.data(), width, height);
}

void TextureSummary::remember(unsigned int texture, const TextureSummary& summary) {
  filed()[texture] = summary;
}

// The pointer stays good while other textures are filed, since a rehash does not move the map's
// elements; filing the same name again changes what it points to.
const TextureSummary* TextureSummary::summaryOf(unsigned int texture) {
  auto found = filed().find(texture);
  return found == filed().end() ? nullptr : &found->second;
}
