#include "render/texture_facts.h"

#include <algorithm>
#include <vector>

#include "assets/texture_summary.h"

namespace {

// The lit-scene program treats a bump texel as "no bump map" when each of its colour channels is above
// 0.98. A texture whose every texel is has only such filtered values too, at any level.
constexpr unsigned char kWhiteEnough = 250;  // 250 / 255 > 0.98 > 249 / 255

std::vector<unsigned char> texelsOf(GLuint texture) {
  GLint width = 0, height = 0;
  glBindTexture(GL_TEXTURE_2D, texture);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
  std::vector<unsigned char> texels(4 * static_cast<size_t>(std::max(width, 0)) * std::max(height, 0));
  if (!texels.empty()) glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  return texels;
}

}  // namespace

bool TextureFacts::plainWhite(GLuint texture) {
  return factsOf(texture).plainWhite;
}

bool TextureFacts::opaque(GLuint texture) {
  return factsOf(texture).opaque;
}

// An empty or missing image is neither: it promises nothing.
const TextureFacts::Facts& TextureFacts::factsOf(GLuint texture) {
  auto known = known_.find(texture);
  if (known != known_.end()) return known->second;
  // Textures made by the asset loader come with their summary: reading a large compressed image back
  // would cost more than the whole rest of the start.
  if (const TextureSummary* summary = TextureSummary::summaryOf(texture)) {
    const Facts facts{summary->lowestColour >= kWhiteEnough, summary->lowestAlpha == 255};
    return known_.emplace(texture, facts).first->second;
  }
  const std::vector<unsigned char> texels = texelsOf(texture);
  Facts facts{!texels.empty(), !texels.empty()};
  for (size_t i = 0; i < texels.size(); i += 4) {
    facts.plainWhite =
        facts.plainWhite && std::min({texels[i], texels[i + 1], texels[i + 2]}) >= kWhiteEnough;
    facts.opaque = facts.opaque && texels[i + 3] == 255;
  }
  return known_.emplace(texture, facts).first->second;
}
