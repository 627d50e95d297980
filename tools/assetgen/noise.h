// Deterministic random numbers and noise for the asset generator. Everything here depends only on its
// arguments and seeds, never on the clock or on std::rand, so the generated files are the same on every run.
#pragma once

#include <cstdint>

// Small, fast and fully specified generator (PCG32), so that sequences do not depend on the standard library.
struct Rng {
  uint64_t state = 0x853c49e6748fea9bULL;

  explicit Rng(uint64_t seed);
  uint32_t next();
  float uniform();                  // [0, 1)
  float range(float lo, float hi);  // [lo, hi)
  float gaussian();                 // mean 0, deviation 1
};

uint32_t hash3(int x, int y, int z, uint32_t seed);
float hashUnit(int x, int y, int z, uint32_t seed);  // [0, 1)

// 2D value noise in [0, 1] that repeats every `period` lattice cells in x and y, so textures tile.
float tileNoise(float x, float y, int period, uint32_t seed);
// As tileNoise, with separate periods in x and y (for stretched patterns such as brushed metal).
float tileNoiseXY(float x, float y, int periodX, int periodY, uint32_t seed);
float tileFbmXY(float x, float y, int periodX, int periodY, int octaves, uint32_t seed);
// Sum of `octaves` tiling noise layers, each twice the frequency and `gain` times the amplitude of the one
// before; x and y in lattice cells of the first layer. Result roughly in [0, 1].
float tileFbm(float x, float y, int period, int octaves, uint32_t seed, float gain = 0.5f);
// Ridged variant (sharp crests), for veins and cracks; roughly in [0, 1].
float tileRidged(float x, float y, int period, int octaves, uint32_t seed);
// Distance to the nearest and second-nearest jittered cell point of a tiling cellular pattern (Worley),
// in cell units.
void tileCells(float x, float y, int period, uint32_t seed, float* nearest, float* second);

// 3D value noise in [0, 1] without period (for the sky, sampled on the unit sphere so faces meet seamlessly).
float noise3(float x, float y, float z, uint32_t seed);
float fbm3(float x, float y, float z, int octaves, uint32_t seed, float gain = 0.5f);

float smoothstep(float e0, float e1, float x);
float fract(float x);
// Soft-edged coverage of the interval lo..hi of x, edges blurred over +-soft.
float band(float x, float lo, float hi, float soft);
float clamp01(float x);
float mix(float a, float b, float t);
