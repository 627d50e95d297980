// Building blocks of the generator's synthesiser: filters, noise, envelopes, a small reverb and helpers
// for loops that join without a click.
#pragma once

#include <cstdint>

#include "noise.h"
#include "sound_buffer.h"

constexpr float kTwoPiF = 6.28318530718f;

// Second-order filter (the cookbook biquads). Bandpass has a peak gain of 1.
struct Biquad {
  float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
  float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;

  static Biquad lowpass(float hz, float q = 0.707f);
  static Biquad highpass(float hz, float q = 0.707f);
  static Biquad bandpass(float hz, float q);
  // Changes the coefficients but keeps the state, for swept filters.
  void retune(const Biquad& other);
  float process(float x);
};

// Runs the filter over the buffer as if the buffer repeated forever: a first pass only warms the state
// up, the second writes; the end then flows into the start as it would in a loop.
void filterCircular(Samples& s, Biquad f);

// Freeverb-like room: eight combs into four allpasses. Output = dry * input + wet * room sound;
// `room` 0..1 sets the decay, `damp` the darkening of the tail.
struct Reverb {
  float room = 0.8f;
  float damp = 0.3f;
  float wet = 0.3f;
  float dry = 0.85f;
  Samples process(const Samples& in, bool circular, uint32_t variant = 0) const;
};

// Copies `extra` samples of tail past `length` back onto the start, so that a loop of `length` samples
// carries the ringing of its own end (notes and echoes that cross the seam).
void foldTail(Samples& s, size_t length);

// A noise source with a fixed seed.
struct Noise {
  Rng rng;
  explicit Noise(uint64_t seed) : rng(seed) {}
  float white() { return rng.uniform() * 2.0f - 1.0f; }
};

float midiToHz(float note);
float expDecay(float t, float seconds);  // e^(-t / seconds)
