// A whole OGG Vorbis file decoded to interleaved 16-bit PCM, ready to hand to one OpenAL buffer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PcmClip {
  std::vector<int16_t> samples;  // interleaved, channels values per frame
  int channels = 0;              // 1 or 2: what OpenAL's basic formats take
  int sampleRate = 0;            // frames per second

  bool empty() const { return samples.empty(); }
};

// Decodes the file at path. False, with clip left empty, when the file is missing, not OGG Vorbis,
// has more than two channels or holds no samples.
bool decodeOggFile(const std::string& path, PcmClip& clip);
