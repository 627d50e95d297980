// The game's icon for the desktop's menu: a rounded tile looking down a course with its two driving
// surfaces, floor and ceiling, meeting at a low sun, and a scooter in side view on the floor. Painted
// afresh at every size from shapes (not scaled down from a big picture), so small sizes stay crisp.
#include <algorithm>
#include <cmath>
#include <string>

#include "image_gen.h"
#include "noise.h"

namespace {

constexpr int kSizes[] = {16, 24, 32, 48, 64, 128, 256, 512};
constexpr int kSubSamples = 4;  // per axis: 16 samples a pixel smooth every edge
constexpr float kVanishX = 0.5f, kVanishY = 0.47f;

float segmentDistance(float x, float y, float ax, float ay, float bx, float by) {
  const float dx = bx - ax, dy = by - ay;
  const float t = clamp01(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy));
  return std::hypot(x - ax - t * dx, y - ay - t * dy);
}

// Inside the tile with rounded corners; u, v from 0 to 1 across the picture, v downwards.
bool insideTile(float u, float v) {
  constexpr float kMargin = 0.04f, kRadius = 0.2f;
  const float cx = std::clamp(u, kMargin + kRadius, 1.0f - kMargin - kRadius);
  const float cy = std::clamp(v, kMargin + kRadius, 1.0f - kMargin - kRadius);
  return std::hypot(u - cx, v - cy) <= kRadius;
}

// One driving surface seen in perspective: depth is 0 at the horizon and 1 at the tile's edge.
Color surface(float u, float depth, Color deck, Color edge) {
  const float halfWidth = 0.42f * depth;
  const float across = std::fabs(u - kVanishX) / std::max(halfWidth, 1e-4f);
  if (across > 1.0f) return Color{0, 0, 0, 0};
  Color c = lerp(scaled(deck, 0.35f), deck, depth);
  if (across > 0.82f && across < 0.94f) c = lerp(c, edge, std::min(1.0f, depth * 3.0f));
  // Dashes along the middle, shorter as they recede.
  if (across < 0.06f && fract(0.9f / std::max(depth, 0.05f)) < 0.5f)
    c = lerp(c, rgb(1.0f, 0.8f, 0.3f), depth);
  return c;
}

Color sky(float u, float v) {
  const float glow = std::exp(-std::hypot(u - kVanishX, (v - kVanishY) * 2.5f) * 6.0f);
  Color c = lerp(rgb(0.06f, 0.05f, 0.18f), rgb(0.28f, 0.1f, 0.36f), 1.0f - std::fabs(v - kVanishY) * 2.0f);
  c = lerp(c, rgb(1.0f, 0.62f, 0.2f), clamp01(glow * 1.4f));
  if (std::hypot(u - kVanishX, v - kVanishY) < 0.07f) c = rgb(1.0f, 0.9f, 0.6f);
  return c;
}

// The scooter in side view, facing right: two wheels, the deck, the stem and the handlebar.
bool scooterBody(float u, float v, bool outline) {
  const float grow = outline ? 0.03f : 0.0f;
  const float wheelY = 0.8f, wheelR = 0.08f;
  if (std::hypot(u - 0.3f, v - wheelY) < wheelR + grow) return true;
  if (std::hypot(u - 0.72f, v - wheelY) < wheelR + grow) return true;
  if (segmentDistance(u, v, 0.3f, 0.745f, 0.68f, 0.745f) < 0.03f + grow) return true;
  if (segmentDistance(u, v, 0.68f, 0.75f, 0.63f, 0.48f) < 0.025f + grow) return true;
  return segmentDistance(u, v, 0.57f, 0.48f, 0.69f, 0.48f) < 0.025f + grow;
}

Color scooter(float u, float v, Color behind) {
  if (!scooterBody(u, v, true)) return behind;
  if (!scooterBody(u, v, false)) return rgb(0.05f, 0.03f, 0.08f);
  // Tyres dark with a bright hub, the frame light.
  for (float wheelX : {0.3f, 0.72f}) {
    const float r = std::hypot(u - wheelX, v - 0.8f);
    if (r < 0.08f) return r < 0.03f ? rgb(1.0f, 0.75f, 0.3f) : rgb(0.16f, 0.15f, 0.2f);
  }
  return lerp(rgb(1.0f, 0.97f, 0.9f), rgb(1.0f, 0.55f, 0.15f), clamp01((v - 0.48f) / 0.3f));
}

Color sample(float u, float v) {
  if (!insideTile(u, v)) return Color{0, 0, 0, 0};
  Color c = sky(u, v);
  if (v > kVanishY) {
    const Color floor =
        surface(u, (v - kVanishY) / (1.0f - kVanishY), rgb(0.42f, 0.4f, 0.46f), rgb(0.3f, 0.95f, 1.0f));
    c = lerp(c, floor, floor.a);
  } else {
    const Color ceiling =
        surface(u, (kVanishY - v) / kVanishY, rgb(0.3f, 0.26f, 0.42f), rgb(1.0f, 0.4f, 0.75f));
    c = lerp(c, ceiling, ceiling.a);
  }
  c.a = 1.0f;
  return scooter(u, v, c);
}

Image icon(int size) {
  Image img(size, size, Color{0, 0, 0, 0});
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      Color sum{0, 0, 0, 0};
      for (int sy = 0; sy < kSubSamples; ++sy)
        for (int sx = 0; sx < kSubSamples; ++sx) {
          const float u = (x + (sx + 0.5f) / kSubSamples) / size;
          const float v = (y + (sy + 0.5f) / kSubSamples) / size;
          const Color c = sample(u, v);
          // Colours weighted by coverage, so the tile's rim does not darken.
          sum.r += c.r * c.a;
          sum.g += c.g * c.a;
          sum.b += c.b * c.a;
          sum.a += c.a;
        }
      Color& pixel = img.at(x, y);
      if (sum.a > 0.0f) pixel = rgb(sum.r / sum.a, sum.g / sum.a, sum.b / sum.a);
      pixel.a = sum.a / (kSubSamples * kSubSamples);
    }
  return img;
}

}  // namespace

void paintIcons(const std::string& dir) {
  for (int size : kSizes) writeImage(icon(size), dir + std::to_string(size) + ".png");
}
