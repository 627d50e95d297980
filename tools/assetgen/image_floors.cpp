// The four kinds of track floor. Texture u runs across the track (0 at one edge, 1 at the other) and v
// along it, repeating; each kind has its own lane markings so that a rider can tell straights, small and
// large curves and transitions apart. Colour and normal map come from one height field.
#include <cmath>
#include <string>

#include "image_gen.h"
#include "noise.h"

namespace {

constexpr int kSize = 1024;
constexpr float kPaintHeight = 1.2f;

enum class FloorKind { straight, smallCurve, largeCurve, transition };

struct Surface {
  Color color;
  float height = 0.0f;
};

// Paint of a marking over the surface: worn by noise, slightly raised.
void paint(Surface& s, Color c, float coverage, float wear) {
  float k = coverage * (1.0f - 0.55f * wear);
  s.color = lerp(s.color, c, k);
  s.height += kPaintHeight * coverage;
}

// Deck of dark composite plates with grain, transverse plate joints and metal gutters at both edges.
Surface deck(float u, float v, int x, int y, uint32_t seed) {
  Surface s;
  float grain = tileFbm(x / 16.0f, y / 16.0f, kSize / 16, 5, seed);
  float fine = hashUnit(x, y, 3, seed);
  float stain = tileFbm(x / 128.0f, y / 128.0f, kSize / 128, 4, seed + 7u);
  float base = 0.16f + 0.1f * grain + 0.04f * fine - 0.05f * smoothstep(0.55f, 0.8f, stain);
  s.color = rgb(base * 0.95f, base, base * 1.1f);
  // The relief leaves out the finest octaves: per-texel bumps only turn into JPEG noise in the normal map.
  s.height = 2.0f * tileFbm(x / 16.0f, y / 16.0f, kSize / 16, 3, seed);
  // Plate joints every quarter of the repeat.
  float joint = std::fabs(fract(v * 4.0f + 0.5f) - 0.5f) * kSize / 4.0f;
  float groove = 1.0f - smoothstep(1.0f, 3.0f, joint);
  s.color = lerp(s.color, rgb(0.05f, 0.05f, 0.06f), groove * 0.8f);
  s.height -= 4.0f * groove;
  // Gutters: brushed steel strips with rivets.
  float edge = std::min(u, 1.0f - u);
  if (edge < 0.035f) {
    float brushed = tileFbm(x / 64.0f, y / 2.0f, kSize / 64, 3, seed + 11u);
    float m = 0.38f + 0.18f * brushed;
    s.color = rgb(m, m * 1.02f, m * 1.06f);
    s.height = 5.0f + brushed;
    float rivetV = (fract(v * 16.0f) - 0.5f) * kSize / 16.0f;
    float rivetU = (edge - 0.0175f) * kSize;
    float r = std::sqrt(rivetU * rivetU + rivetV * rivetV);
    float rivet = 1.0f - smoothstep(5.0f, 7.0f, r);
    s.height += rivet * 3.0f * std::sqrt(clamp01(1.0f - r / 7.0f));
    s.color = lerp(s.color, rgb(0.62f, 0.63f, 0.66f), rivet * 0.7f);
  } else {
    float lip = 1.0f - smoothstep(0.035f, 0.04f, edge);
    s.height += lip * 2.0f;
  }
  return s;
}

// Kerb blocks of two colours, alternating along v, raised in a rounded profile.
void kerb(Surface& s, float u, float v, float width, int blocks, Color a, Color b, float wear) {
  float edge = std::min(u, 1.0f - u);
  float cover = band(edge, 0.035f, 0.035f + width, 0.002f);
  if (cover <= 0.0f) return;
  bool first = static_cast<int>(std::floor(v * blocks)) % 2 == 0;
  float across = clamp01((edge - 0.035f) / width);
  paint(s, first ? a : b, cover, wear * 0.5f);
  s.height += cover * 4.0f * std::sin(across * 3.14159265f);
  float seam = std::fabs(fract(v * blocks + 0.5f) - 0.5f) * kSize / blocks;
  s.height -= cover * 2.0f * (1.0f - smoothstep(0.5f, 2.0f, seam));
}

void straightMarkings(Surface& s, float u, float v, float wear) {
  const Color white = rgb(0.92f, 0.92f, 0.88f);
  paint(s, white, band(u, 0.065f, 0.085f, 0.002f) + band(u, 0.915f, 0.935f, 0.002f), wear);
  float dash = band(fract(v * 2.0f), 0.1f, 0.6f, 0.004f);
  paint(s, white, band(u, 0.49f, 0.51f, 0.002f) * dash, wear);
  float lane = band(fract(v * 4.0f), 0.0f, 0.25f, 0.008f);
  paint(s, rgb(0.3f, 0.8f, 1.0f), (band(u, 0.285f, 0.295f, 0.002f) + band(u, 0.705f, 0.715f, 0.002f)) * lane,
        wear);
}

void smallCurveMarkings(Surface& s, float u, float v, float wear) {
  kerb(s, u, v, 0.075f, 16, rgb(0.85f, 0.08f, 0.06f), rgb(0.93f, 0.93f, 0.9f), wear);
  const Color yellow = rgb(0.95f, 0.75f, 0.1f);
  paint(s, yellow, band(u, 0.465f, 0.482f, 0.002f) + band(u, 0.518f, 0.535f, 0.002f), wear);
}

// A chevron pointing along +v, centred at (cu, cv), size in u units.
float chevron(float u, float v, float cu, float cv, float size) {
  float du = std::fabs(u - cu);
  float dv = v - cv;
  if (du > size) return 0.0f;
  float d = std::fabs(dv + du * 1.2f);
  return 1.0f - smoothstep(size * 0.14f, size * 0.18f, d);
}

void largeCurveMarkings(Surface& s, float u, float v, float wear) {
  kerb(s, u, v, 0.05f, 12, rgb(0.1f, 0.35f, 0.9f), rgb(0.93f, 0.93f, 0.9f), wear);
  paint(s, rgb(0.95f, 0.75f, 0.1f), band(u, 0.49f, 0.51f, 0.002f), wear);
  const Color white = rgb(0.9f, 0.9f, 0.86f);
  float cv = fract(v * 2.0f);
  for (float cu : {0.27f, 0.73f})
    for (float off : {0.3f, 0.42f})
      paint(s, white, chevron(u, cv * 0.5f, cu, off * 0.5f + 0.1f, 0.09f), wear);
}

void transitionMarkings(Surface& s, float u, float v, float wear) {
  float edge = std::min(u, 1.0f - u);
  float zone = band(edge, 0.035f, 0.13f, 0.002f);
  // Diagonal hazard stripes, mirrored on the two sides.
  float diag = fract((u < 0.5f ? u : 1.0f - u) * 8.0f + v * 8.0f);
  Color stripe = diag < 0.5f ? rgb(0.95f, 0.72f, 0.05f) : rgb(0.06f, 0.05f, 0.04f);
  paint(s, stripe, zone, wear * 0.6f);
  // Transverse bars across the middle lanes (a zebra band every half repeat).
  float bars = band(fract(v * 2.0f), 0.05f, 0.45f, 0.004f) * band(fract(v * 16.0f), 0.0f, 0.5f, 0.01f);
  paint(s, rgb(0.9f, 0.9f, 0.86f), band(u, 0.2f, 0.8f, 0.002f) * bars * 0.9f, wear);
  float dash = band(fract(v * 4.0f), 0.0f, 0.5f, 0.006f);
  paint(s, rgb(1.0f, 0.45f, 0.1f), band(u, 0.155f, 0.17f, 0.002f) + band(u, 0.83f, 0.845f, 0.002f), wear);
  paint(s, rgb(1.0f, 0.45f, 0.1f), band(u, 0.49f, 0.51f, 0.002f) * dash * (1.0f - bars), wear);
}

void paintFloor(const std::string& dir, const std::string& name, FloorKind kind, uint32_t seed) {
  Image color(kSize, kSize);
  HeightField heights(kSize, kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      float u = texU(color, x), v = texV(color, y);
      Surface s = deck(u, v, x, y, seed);
      float wear = smoothstep(0.45f, 0.75f, tileFbm(x / 32.0f, y / 32.0f, kSize / 32, 4, seed + 3u));
      switch (kind) {
        case FloorKind::straight:
          straightMarkings(s, u, v, wear);
          break;
        case FloorKind::smallCurve:
          smallCurveMarkings(s, u, v, wear);
          break;
        case FloorKind::largeCurve:
          largeCurveMarkings(s, u, v, wear);
          break;
        case FloorKind::transition:
          transitionMarkings(s, u, v, wear);
          break;
      }
      color.at(x, y) = s.color;
      heights.at(x, y) = s.height;
    }
  writeImage(color, dir + name + ".jpg", 88);
  writeImage(normalMap(heights, 0.5f), dir + name + "_n.jpg", 95);
}

}  // namespace

void paintFloors(const std::string& dir) {
  paintFloor(dir, "floor_gerade", FloorKind::straight, 11u);
  paintFloor(dir, "floor_kurveklein", FloorKind::smallCurve, 12u);
  paintFloor(dir, "floor_kurvegross", FloorKind::largeCurve, 13u);
  paintFloor(dir, "floor_uebergang", FloorKind::transition, 14u);
}
