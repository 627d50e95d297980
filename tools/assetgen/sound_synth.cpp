/*
 * Filters sound sample by sample with second-order recursive sections and builds a room sound from
 * delay lines. The filter factories turn a frequency and q into coefficients; process carries two
 * past inputs and outputs between calls, so samples must arrive in order. Reverb sums parallel
 * combs, then runs the allpasses in series, on fresh delay lines each call.
 */
#include "sound_synth.h"

#include <algorithm>
#include <cmath>

namespace {

// Dividing by a0 makes the leading feedback coefficient 1, which is why process has no a0 term.
Biquad fromCoefficients(float b0, float b1, float b2, float a0, float a1, float a2) {
  Biquad f;
  f.b0 = b0 / a0;
  f.b1 = b1 / a0;
  f.b2 = b2 / a0;
  f.a1 = a1 / a0;
  f.a2 = a2 / a0;
  return f;
}

}  // namespace

Biquad Biquad::lowpass(float hz, float q) {
  // The cap keeps w below pi, where sin(w) and so alpha stay positive; past it the feedback would
  // grow instead of decay.
  float w = kTwoPiF * std::min(hz, kSampleRate * 0.45f) / kSampleRate;
  float c = std::cos(w), alpha = std::sin(w) / (2.0f * q);
  return fromCoefficients((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad::highpass(float hz, float q) {
  float w = kTwoPiF * std::min(hz, kSampleRate * 0.45f) / kSampleRate;
  float c = std::cos(w), alpha = std::sin(w) / (2.0f * q);
  return fromCoefficients((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad::bandpass(float hz, float q) {
  float w = kTwoPiF * std::min(hz, kSampleRate * 0.45f) / kSampleRate;
  float c = std::cos(w), alpha = std::sin(w) / (2.0f * q);
  return fromCoefficients(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
}

void Biquad::retune(const Biquad& other) {
  b0 = other.b0;
  b1 = other.b1;
  b2 = other.b2;
  a1 = other.a1;
  a2 = other.a2;
}

float Biquad::process(float x) {
  float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
  x2 = x1;
  x1 = x;
  y2 = y1;
  y1 = y;
  return y;
}

void filterCircular(Samples& s, Biquad f) {
  for (float v : s) f.process(v);
  for (float& v : s) v = f.process(v);
}

namespace {

struct Comb {
  Samples buffer;
  size_t pos = 0;
  float store = 0.0f;
  float process(float x, float feedback, float damp) {
    float out = buffer[pos];
    // Low-passes the feedback, so each trip round the line loses more treble; a higher damp
    // darkens faster.
    store = out * (1.0f - damp) + store * damp;
    buffer[pos] = x + store * feedback;
    pos = (pos + 1) % buffer.size();
    return out;
  }
};

struct Allpass {
  Samples buffer;
  size_t pos = 0;
  float process(float x) {
    float delayed = buffer[pos];
    float out = delayed - x;
    buffer[pos] = x + delayed * 0.5f;
    pos = (pos + 1) % buffer.size();
    return out;
  }
};

}  // namespace

Samples Reverb::process(const Samples& in, bool circular, uint32_t variant) const {
  const size_t combLengths[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
  const size_t allpassLengths[4] = {556, 441, 341, 225};
  std::vector<Comb> combs(8);
  std::vector<Allpass> allpasses(4);
  // A variant lengthens every line, 1116 to 1139 for variant 1, so two channels ring differently.
  for (int i = 0; i < 8; ++i) combs[i].buffer.assign(combLengths[i] + 23 * variant, 0.0f);
  for (int i = 0; i < 4; ++i) allpasses[i].buffer.assign(allpassLengths[i] + 7 * variant, 0.0f);
  // Stays below 1 for room up to 1 (0.8 gives 0.924), so the tail dies away.
  const float feedback = 0.7f + 0.28f * room;
  auto run = [&](float x) {
    float sum = 0.0f;
    for (Comb& c : combs) sum += c.process(x * 0.015f, feedback, damp);
    for (Allpass& a : allpasses) sum = a.process(sum);
    return sum;
  };
  Samples out(in.size());
  // In a loop the reverb of the end rings on into the start: warm up on the whole buffer first.
  if (circular)
    for (float v : in) run(v);
  for (size_t i = 0; i < in.size(); ++i) out[i] = in[i] * dry + run(in[i]) * wet * 3.0f;
  return out;
}

void foldTail(Samples& s, size_t length) {
  // The modulo wraps long tails repeatedly: with length 4, samples 4 and 8 both land on 0. Length
  // must not be zero if s holds samples; a shorter s is zero-padded.
  for (size_t i = length; i < s.size(); ++i) s[i % length] += s[i];
  s.resize(length);
}

float midiToHz(float note) {
  return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f);
}

float expDecay(float t, float seconds) {
  return std::exp(-t / seconds);
}
