// The sky box picture "duo-space.jpg": a starfield with nebulae, as six cube faces in a 3 x 2 grid of
// square cells. Top row (the upper half of the picture, v 0.5..1), left to right: +x, -x, +y; bottom row:
// -y, +z, -z. Each cell shows its face as seen from the cube's centre: for the four side faces up is +y;
// the +y face has +z up and +x right, the -y face -z up and +x right (the view when tilting the head up
// or down from looking along -z). Everything is a function of the view direction, so faces meet without
// a seam.
#include <cmath>
#include <string>

#include "image_gen.h"
#include "noise.h"

namespace {

constexpr int kCell = 1024;
constexpr float kSpikeBrightness = 2.2f;

struct Vec3 {
  float x = 0.0f, y = 0.0f, z = 0.0f;
};

Vec3 add(Vec3 a, Vec3 b, float k) {
  return {a.x + b.x * k, a.y + b.y * k, a.z + b.z * k};
}
float dot(Vec3 a, Vec3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 normalized(Vec3 a) {
  float l = std::sqrt(dot(a, a));
  return {a.x / l, a.y / l, a.z / l};
}

struct Face {
  Vec3 forward, right, up;
  int column, row;  // cell position, row 0 at the top of the picture
};

const Face kFaces[6] = {
    {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}, 0, 0},    // +x
    {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}, 1, 0},  // -x
    {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}, 2, 0},    // +y
    {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}, 0, 1},  // -y
    {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}, 1, 1},   // +z
    {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}, 2, 1},   // -z
};

Vec3 direction(const Face& f, float a, float b) {
  return normalized(add(add(f.forward, f.right, a), f.up, b));
}

// Nebula glow and dust for a view direction.
Color nebula(Vec3 d) {
  // Domain warp gives the clouds their wisps.
  float wx = fbm3(d.x * 2.0f + 5.1f, d.y * 2.0f, d.z * 2.0f, 4, 301u) - 0.5f;
  float wy = fbm3(d.x * 2.0f, d.y * 2.0f + 7.3f, d.z * 2.0f, 4, 302u) - 0.5f;
  float wz = fbm3(d.x * 2.0f, d.y * 2.0f, d.z * 2.0f + 3.7f, 4, 303u) - 0.5f;
  Vec3 p{d.x * 2.6f + wx * 1.6f, d.y * 2.6f + wy * 1.6f, d.z * 2.6f + wz * 1.6f};
  float density = smoothstep(0.42f, 0.78f, fbm3(p.x, p.y, p.z, 7, 310u));
  float hue = fbm3(d.x * 1.3f, d.y * 1.3f, d.z * 1.3f, 3, 320u);
  float dust = smoothstep(0.5f, 0.75f, fbm3(p.x * 2.0f, p.y * 2.0f, p.z * 2.0f, 5, 330u));
  // A faint band of the galaxy across the sky.
  Vec3 bandNormal = normalized({0.3f, 0.85f, -0.4f});
  float across = dot(d, bandNormal);
  float galaxy =
      std::exp(-across * across * 18.0f) * (0.5f + fbm3(p.x * 3.0f, p.y * 3.0f, p.z * 3.0f, 5, 340u));
  Color purple = rgb(0.42f, 0.1f, 0.55f), blue = rgb(0.08f, 0.22f, 0.65f), teal = rgb(0.05f, 0.5f, 0.55f),
        rose = rgb(0.75f, 0.2f, 0.4f);
  Color tint = lerp(blue, purple, smoothstep(0.3f, 0.5f, hue));
  tint = lerp(tint, rose, smoothstep(0.5f, 0.6f, hue));
  tint = lerp(tint, teal, smoothstep(0.62f, 0.75f, hue));
  float glow = density * density * 0.55f * (1.0f - 0.7f * dust) + galaxy * 0.06f;
  Color c = scaled(tint, glow);
  c.r += galaxy * 0.05f + 0.008f;
  c.g += galaxy * 0.045f + 0.008f;
  c.b += galaxy * 0.055f + 0.016f;
  return c;
}

struct Star {
  Vec3 dir;
  float brightness = 0.0f;
  float radius = 0.0f;  // in texels of a face centre
  Color color;
};

std::vector<Star> makeStars() {
  Rng rng(2024u);
  std::vector<Star> stars;
  const Color tints[4] = {rgb(1.0f, 0.95f, 0.9f), rgb(0.75f, 0.85f, 1.0f), rgb(1.0f, 0.85f, 0.6f),
                          rgb(1.0f, 1.0f, 1.0f)};
  for (int i = 0; i < 22000; ++i) {
    Star s;
    s.dir = normalized({rng.gaussian(), rng.gaussian(), rng.gaussian()});
    float m = rng.uniform();
    float m4 = m * m * m * m;
    s.brightness = 0.12f + 3.2f * m4 * m4 * m4 * m4 * m4;
    s.radius = 0.5f + 0.35f * s.brightness;
    s.color = tints[rng.next() % 4];
    stars.push_back(s);
  }
  return stars;
}

void splatStar(Image& img, const Face& f, const Star& s) {
  float depth = dot(s.dir, f.forward);
  if (depth <= 0.1f) return;
  float a = dot(s.dir, f.right) / depth, b = dot(s.dir, f.up) / depth;
  float reach = s.radius * (s.brightness > kSpikeBrightness ? 9.0f : 3.0f);
  float px = (a + 1.0f) * 0.5f * kCell, py = (1.0f - b) * 0.5f * kCell;
  if (px < -reach || py < -reach || px > kCell + reach || py > kCell + reach) return;
  int x0 = static_cast<int>(std::floor(px - reach)), x1 = static_cast<int>(std::ceil(px + reach));
  int y0 = static_cast<int>(std::floor(py - reach)), y1 = static_cast<int>(std::ceil(py + reach));
  for (int y = std::max(0, y0); y <= std::min(kCell - 1, y1); ++y)
    for (int x = std::max(0, x0); x <= std::min(kCell - 1, x1); ++x) {
      float dx = x + 0.5f - px, dy = y + 0.5f - py;
      float r2 = (dx * dx + dy * dy) / (s.radius * s.radius);
      float light = s.brightness * std::exp(-r2);
      if (s.brightness > kSpikeBrightness) {  // small diffraction spikes on the brightest stars
        float spike = std::exp(-std::fabs(dx) * 1.5f) + std::exp(-std::fabs(dy) * 1.5f);
        light += 0.35f * s.brightness * spike * std::exp(-std::sqrt(r2) * 0.35f);
      }
      Color& p = img.at(f.column * kCell + x, f.row * kCell + y);
      p.r += s.color.r * light;
      p.g += s.color.g * light;
      p.b += s.color.b * light;
    }
}

}  // namespace

void paintSky(const std::string& dir) {
  Image img(3 * kCell, 2 * kCell);
  for (const Face& f : kFaces)
    for (int y = 0; y < kCell; ++y)
      for (int x = 0; x < kCell; ++x) {
        float a = (x + 0.5f) / kCell * 2.0f - 1.0f, b = 1.0f - (y + 0.5f) / kCell * 2.0f;
        img.at(f.column * kCell + x, f.row * kCell + y) = nebula(direction(f, a, b));
      }
  for (const Star& s : makeStars())
    for (const Face& f : kFaces) splatStar(img, f, s);
  writeImage(img, dir + "duo-space.jpg", 88);
}
