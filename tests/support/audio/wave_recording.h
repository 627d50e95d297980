// Reads back the WAV file that OpenAL Soft's wave driver wrote, and measures it: loudness and the
// dominant frequency of a stretch of time. The driver only fixes up the header sizes when the device
// is closed, so a data chunk with a size of 0 is read to the end of the file.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace testaudio {

struct Recording {
  std::vector<float> mono;  // channels averaged
  int sampleRate = 0;

  double seconds() const { return sampleRate > 0 ? static_cast<double>(mono.size()) / sampleRate : 0.0; }

  size_t frameAt(double t) const {
    const double frame = std::max(0.0, t) * sampleRate;
    return std::min(mono.size(), static_cast<size_t>(frame));
  }

  // Root mean square of the samples between t0 and t1 seconds.
  double rms(double t0, double t1) const {
    const size_t a = frameAt(t0), b = frameAt(t1);
    if (b <= a) return 0.0;
    double sum = 0.0;
    for (size_t i = a; i < b; ++i) sum += static_cast<double>(mono[i]) * mono[i];
    return std::sqrt(sum / static_cast<double>(b - a));
  }

  // Strength of one frequency between t0 and t1 (Goertzel), as the amplitude of a matching sine.
  double magnitude(double hz, double t0, double t1) const {
    const size_t a = frameAt(t0), b = frameAt(t1);
    if (b <= a) return 0.0;
    const double coeff = 2.0 * std::cos(2.0 * M_PI * hz / sampleRate);
    double s1 = 0.0, s2 = 0.0;
    for (size_t i = a; i < b; ++i) {
      const double s0 = mono[i] + coeff * s1 - s2;
      s2 = s1;
      s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    return 2.0 * std::sqrt(std::max(0.0, power)) / static_cast<double>(b - a);
  }

  // The strongest frequency between lowHz and highHz, searched in steps of stepHz.
  double dominantFrequency(double t0, double t1, double lowHz = 50.0, double highHz = 4000.0,
                           double stepHz = 2.0) const {
    double best = 0.0, bestMagnitude = -1.0;
    for (double hz = lowHz; hz <= highHz; hz += stepHz) {
      const double m = magnitude(hz, t0, t1);
      if (m > bestMagnitude) {
        bestMagnitude = m;
        best = hz;
      }
    }
    return best;
  }

  // The runs of 10 ms windows louder than threshold, as start and end times. Timing measured in
  // the file itself does not depend on how late the mixer started or how long a test slept.
  std::vector<std::pair<double, double>> loudStretches(double threshold) const {
    const double window = 0.01;
    std::vector<std::pair<double, double>> stretches;
    bool inside = false;
    for (double t = 0.0; t + window <= seconds(); t += window) {
      const bool loud = rms(t, t + window) > threshold;
      if (loud && !inside) stretches.push_back({t, t + window});
      if (loud) stretches.back().second = t + window;
      inside = loud;
    }
    return stretches;
  }

  // Seconds of 10 ms windows louder than threshold.
  double loudSeconds(double threshold) const {
    double total = 0.0;
    for (const auto& [start, end] : loudStretches(threshold)) total += end - start;
    return total;
  }

  // Start of the first loud window; -1 when there is none.
  double onset(double threshold) const {
    const auto stretches = loudStretches(threshold);
    return stretches.empty() ? -1.0 : stretches.front().first;
  }
};

namespace detail {
inline uint32_t le32(const unsigned char* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}
inline uint16_t le16(const unsigned char* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
}  // namespace detail

// 16-bit integer or 32-bit float PCM, plain or WAVE_FORMAT_EXTENSIBLE. False on anything else.
inline bool readWave(const std::string& path, Recording& out) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
      std::memcmp(&bytes[8], "WAVE", 4) != 0)
    return false;
  int format = 0, channels = 0, bits = 0;
  size_t pos = 12;
  while (pos + 8 <= bytes.size()) {
    const unsigned char* chunk = &bytes[pos];
    uint32_t size = detail::le32(chunk + 4);
    const unsigned char* body = chunk + 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
      format = detail::le16(body);
      channels = detail::le16(body + 2);
      out.sampleRate = static_cast<int>(detail::le32(body + 4));
      bits = detail::le16(body + 14);
      if (format == 0xFFFE && size >= 26)
        format = detail::le16(body + 24);  // the sub-format GUID's first field
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      const size_t available = bytes.size() - (pos + 8);
      if (size == 0 || size > available) size = static_cast<uint32_t>(available);
      const bool pcm16 = format == 1 && bits == 16, float32 = format == 3 && bits == 32;
      if (channels <= 0 || (!pcm16 && !float32)) return false;
      const size_t frameBytes = static_cast<size_t>(channels) * bits / 8;
      out.mono.clear();
      for (size_t f = 0; (f + 1) * frameBytes <= size; ++f) {
        double sum = 0.0;
        for (int c = 0; c < channels; ++c) {
          const unsigned char* p = body + f * frameBytes + static_cast<size_t>(c) * bits / 8;
          if (pcm16) {
            sum += static_cast<int16_t>(detail::le16(p)) / 32768.0;
          } else {
            float value;
            std::memcpy(&value, p, 4);
            sum += value;
          }
        }
        out.mono.push_back(static_cast<float>(sum / channels));
      }
      return true;
    }
    pos += 8 + size + (size & 1);
  }
  return false;
}

}  // namespace testaudio
