// Sound as the generator builds it (float samples at 44.1 kHz, nominally -1..1) and its way out to OGG
// Vorbis files. Encoding is deterministic: a fixed stream serial number and the same samples give the
// same bytes.
#pragma once

#include <string>
#include <vector>

constexpr int kSampleRate = 44100;

using Samples = std::vector<float>;

struct Sound {
  Samples left;
  Samples right;  // empty for a mono sound
  bool stereo() const { return !right.empty(); }
};

float peakOf(const Samples& s);
float rmsOf(const Samples& s);
// Scales so that the RMS level becomes `rms`, then bends peaks above `ceiling` softly (tanh) so nothing
// clips.
void levelTo(Sound& sound, float rms, float ceiling = 0.97f);

// Writes an OGG Vorbis file at the given VBR quality (-0.1 .. 1). Prints what it wrote.
bool writeOgg(const Sound& sound, const std::string& path, float quality = 0.35f);
