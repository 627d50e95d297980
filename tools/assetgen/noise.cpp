/*
 * Supplies repeatable randomness in two forms. Rng steps a private state, so its results depend on
 * the order of draws; the noise functions keep no state and hash lattice coordinates with a seed,
 * so points can be sampled in any order. Single layers blend or measure hashed lattice values, and
 * the fractal functions sum such layers and divide by the total amplitude, which needs at least
 * one octave.
 */
#include "noise.h"

#include <cmath>

Rng::Rng(uint64_t seed) {
  state = seed * 6364136223846793005ULL + 1442695040888963407ULL;
  next();
}

// The output is scrambled from the state before the step; its top five bits choose how far the
// result is rotated.
uint32_t Rng::next() {
  uint64_t old = state;
  state = old * 6364136223846793005ULL + 1442695040888963407ULL;
  uint32_t shifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  uint32_t rot = static_cast<uint32_t>(old >> 59u);
  // The mask covers rot = 0, where a shift by 32 would be undefined; (32 - 0) & 31 gives 0
  // instead.
  return (shifted >> rot) | (shifted << ((32u - rot) & 31u));
}

float Rng::uniform() {
  // Dropping 8 bits leaves 24, which a float holds exactly, so the largest result is 16777215 /
  // 16777216 and never 1.
  return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f);
}

float Rng::range(float lo, float hi) {
  return lo + (hi - lo) * uniform();
}

float Rng::gaussian() {
  // Box-Muller; 1 - uniform() keeps the logarithm finite.
  float u1 = 1.0f - uniform();
  // Drawn in a statement of its own, so the order of the two draws is fixed; each call uses up
  // two.
  float u2 = uniform();
  return std::sqrt(-2.0f * std::log(u1)) * std::cos(6.2831853f * u2);
}

// Unsigned arithmetic wraps, so negative coordinates hash well-defined; the rotations between the
// inputs make (1, 2) differ from (2, 1).
uint32_t hash3(int x, int y, int z, uint32_t seed) {
  uint32_t h = seed * 0x9E3779B9u;
  h ^= static_cast<uint32_t>(x) * 0x85EBCA6Bu;
  h = (h << 13) | (h >> 19);
  h ^= static_cast<uint32_t>(y) * 0xC2B2AE35u;
  h = (h << 17) | (h >> 15);
  h ^= static_cast<uint32_t>(z) * 0x27D4EB2Fu;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

float hashUnit(int x, int y, int z, uint32_t seed) {
  return static_cast<float>(hash3(x, y, z, seed) >> 8) * (1.0f / 16777216.0f);
}

namespace {

// Slope and curvature are zero at t = 0 and 1, so neighbouring cells join without a visible
// crease.
float fade(float t) {
  return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

// The remainder of a negative number is negative in C++: -1 with period 8 gives -1, moved up to 7.
// The period must be positive.
int wrap(int i, int period) {
  int r = i % period;
  return r < 0 ? r + period : r;
}

}  // namespace

// The edges must differ. With e0 > e1 the ramp falls instead of rising.
float smoothstep(float e0, float e1, float x) {
  float t = clamp01((x - e0) / (e1 - e0));
  return t * t * (3.0f - 2.0f * t);
}

float fract(float x) {
  return x - std::floor(x);
}

// A rising edge times a falling one; at x = lo the rising edge is at one half. soft must be above
// 0, or its two edges coincide.
float band(float x, float lo, float hi, float soft) {
  return smoothstep(lo - soft, lo + soft, x) * (1.0f - smoothstep(hi - soft, hi + soft, x));
}

float clamp01(float x) {
  return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
}

float mix(float a, float b, float t) {
  return a + (b - a) * t;
}

float tileNoise(float x, float y, int period, uint32_t seed) {
  return tileNoiseXY(x, y, period, period, seed);
}

float tileFbmXY(float x, float y, int periodX, int periodY, int octaves, uint32_t seed) {
  float sum = 0.0f, amp = 0.5f, norm = 0.0f;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * tileNoiseXY(x, y, periodX, periodY, seed + 101u * static_cast<uint32_t>(o));
    norm += amp;
    amp *= 0.5f;
    x *= 2.0f;
    y *= 2.0f;
    // Periods double together with the coordinates, so each octave still repeats at the same
    // place: x = 4 with period 4 becomes x = 8 with period 8.
    periodX *= 2;
    periodY *= 2;
  }
  return sum / norm;
}

float tileNoiseXY(float x, float y, int periodX, int periodY, uint32_t seed) {
  float fx = std::floor(x), fy = std::floor(y);
  int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  float tx = fade(x - fx), ty = fade(y - fy);
  // Only the lattice indices wrap, not the fractions: with period 4, x = 3.5 blends columns 3 and
  // 0, which closes the seam.
  int x0 = wrap(ix, periodX), x1 = wrap(ix + 1, periodX);
  int y0 = wrap(iy, periodY), y1 = wrap(iy + 1, periodY);
  float a = hashUnit(x0, y0, 0, seed), b = hashUnit(x1, y0, 0, seed);
  float c = hashUnit(x0, y1, 0, seed), d = hashUnit(x1, y1, 0, seed);
  return mix(mix(a, b, tx), mix(c, d, tx), ty);
}

float tileFbm(float x, float y, int period, int octaves, uint32_t seed, float gain) {
  float sum = 0.0f, amp = 0.5f, norm = 0.0f;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * tileNoise(x, y, period, seed + 101u * static_cast<uint32_t>(o));
    norm += amp;
    amp *= gain;
    x *= 2.0f;
    y *= 2.0f;
    period *= 2;
  }
  return sum / norm;
}

float tileRidged(float x, float y, int period, int octaves, uint32_t seed) {
  float sum = 0.0f, amp = 0.5f, norm = 0.0f;
  for (int o = 0; o < octaves; ++o) {
    // The fold turns noise of 0.5 into 1 and both extremes into 0, so crests follow the mid-level
    // contour; squaring narrows them.
    float n = 1.0f - std::fabs(tileNoise(x, y, period, seed + 977u * static_cast<uint32_t>(o)) * 2.0f - 1.0f);
    sum += amp * n * n;
    norm += amp;
    amp *= 0.5f;
    x *= 2.0f;
    y *= 2.0f;
    period *= 2;
  }
  return sum / norm;
}

void tileCells(float x, float y, int period, uint32_t seed, float* nearest, float* second) {
  int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  float d1 = 1e9f, d2 = 1e9f;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      int cx = ix + dx, cy = iy + dy;
      int wx = wrap(cx, period), wy = wrap(cy, period);
      // The jitter comes from the wrapped cell but is added to the unwrapped one, so distances
      // stay right across the tile's edge. Hash planes 1 and 2 keep x and y independent.
      float px = cx + hashUnit(wx, wy, 1, seed);
      float py = cy + hashUnit(wx, wy, 2, seed);
      float d = std::sqrt((px - x) * (px - x) + (py - y) * (py - y));
      if (d < d1) {
        d2 = d1;
        d1 = d;
      } else if (d < d2) {
        d2 = d;
      }
    }
  *nearest = d1;
  *second = d2;
}

float noise3(float x, float y, float z, uint32_t seed) {
  float fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
  int ix = static_cast<int>(fx), iy = static_cast<int>(fy), iz = static_cast<int>(fz);
  float tx = fade(x - fx), ty = fade(y - fy), tz = fade(z - fz);
  float c[2][2][2];
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 2; ++i) c[k][j][i] = hashUnit(ix + i, iy + j, iz + k, seed);
  float a = mix(mix(c[0][0][0], c[0][0][1], tx), mix(c[0][1][0], c[0][1][1], tx), ty);
  float b = mix(mix(c[1][0][0], c[1][0][1], tx), mix(c[1][1][0], c[1][1][1], tx), ty);
  return mix(a, b, tz);
}

float fbm3(float x, float y, float z, int octaves, uint32_t seed, float gain) {
  float sum = 0.0f, amp = 0.5f, norm = 0.0f;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * noise3(x, y, z, seed + 131u * static_cast<uint32_t>(o));
    norm += amp;
    amp *= gain;
    // No period has to be kept here, so the factor need not be whole; 2.03 keeps the lattice
    // planes of successive layers from lining up.
    x *= 2.03f;
    y *= 2.03f;
    z *= 2.03f;
  }
  return sum / norm;
}
