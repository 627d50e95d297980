// The two pictures with alpha: the explosion sprite's fireball and the sun.
#include <cmath>
#include <string>

#include "image_gen.h"
#include "noise.h"

namespace {

constexpr int kSize = 512;
constexpr float kTwoPi = 6.2831853f;

// Colour of fire by temperature 0 (cold smoke) .. 1 (white-hot core).
Color fireColor(float t) {
  const Color smoke = rgb(0.12f, 0.09f, 0.08f), red = rgb(0.75f, 0.12f, 0.02f),
              orange = rgb(1.0f, 0.5f, 0.05f), yellow = rgb(1.0f, 0.88f, 0.35f),
              white = rgb(1.0f, 1.0f, 0.92f);
  if (t < 0.25f) return lerp(smoke, red, t / 0.25f);
  if (t < 0.5f) return lerp(red, orange, (t - 0.25f) / 0.25f);
  if (t < 0.8f) return lerp(orange, yellow, (t - 0.5f) / 0.3f);
  return lerp(yellow, white, (t - 0.8f) / 0.2f);
}

// A billowing fireball: the radius wobbles with angle (lobes of flame), the heat falls from the centre
// outwards and is broken up by turbulence; the rim is sooty and fades out.
Image fireball() {
  Image img(kSize, kSize, Color{0, 0, 0, 0});
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      float dx = (x + 0.5f) / kSize * 2.0f - 1.0f, dy = (y + 0.5f) / kSize * 2.0f - 1.0f;
      float r = std::sqrt(dx * dx + dy * dy);
      float angle = std::atan2(dy, dx) / kTwoPi + 0.5f;
      float lobes = tileFbm(angle * 8.0f, r * 2.0f, 8, 4, 501u);
      float edge = 0.7f + 0.26f * (lobes - 0.5f) * 2.0f;
      float turb = tileFbm(x / 48.0f, y / 48.0f, kSize / 48 + 1, 6, 502u);
      float billow = tileRidged(x / 96.0f, y / 96.0f, kSize / 96 + 1, 4, 503u);
      float body = 1.0f - smoothstep(edge - 0.25f, edge, r + 0.15f * (turb - 0.5f));
      float heat = clamp01((1.0f - r / edge) * 1.3f + 0.45f * (turb - 0.5f) + 0.25f * (billow - 0.5f));
      Color c = fireColor(heat);
      c.a = body * clamp01(0.35f + heat * 1.4f);
      // Sparks and embers flying out beyond the ball.
      float ember = hashUnit(x / 3, y / 3, 9, 504u);
      if (ember > 0.9965f && r < 0.95f && r > edge - 0.1f) {
        c = rgb(1.0f, 0.75f, 0.3f);
        c.a = 0.9f * (1.0f - r);
      }
      img.at(x, y) = c;
    }
  return img;
}

// A white-yellow disc with a soft corona and faint rays; alpha carries the glow.
Image sun() {
  Image img(kSize, kSize, Color{0, 0, 0, 0});
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      float dx = (x + 0.5f) / kSize * 2.0f - 1.0f, dy = (y + 0.5f) / kSize * 2.0f - 1.0f;
      float r = std::sqrt(dx * dx + dy * dy);
      float angle = std::atan2(dy, dx) / kTwoPi + 0.5f;
      float rays = tileFbm(angle * 64.0f, 0.5f, 64, 3, 511u);
      float disc = 1.0f - smoothstep(0.26f, 0.28f, r);
      float granules = tileFbm(x / 12.0f, y / 12.0f, kSize / 12 + 1, 3, 512u);
      float corona = std::exp(-std::max(0.0f, r - 0.27f) * 7.0f) * (0.55f + 0.45f * rays);
      float glow = clamp01(disc + corona * (1.0f - smoothstep(0.85f, 1.0f, r)));
      Color hot = rgb(1.0f, 0.98f, 0.9f - 0.12f * granules);
      Color warm = rgb(1.0f, 0.72f, 0.3f);
      Color c = lerp(warm, hot, clamp01(disc + std::exp(-(r - 0.27f) * 20.0f) * 0.5f));
      c.a = glow;
      img.at(x, y) = c;
    }
  return img;
}

}  // namespace

void paintEffects(const std::string& dir) {
  writeImage(fireball(), dir + "explosion.png");
  writeImage(sun(), dir + "sun2.png");
}
