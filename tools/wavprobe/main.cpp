// wavprobe [--loudness] FILE [WINDOW_SECONDS [LOW:HIGH ...]]
// Prints one line per window of the recording: its start time, loudness (rms, 0..1) and strongest
// frequency, so shell tests can check with awk when a sound was heard and how high it was. Each
// LOW:HIGH band adds two columns: the strongest frequency inside the band and its amplitude (that of
// a matching sine), which tells one sound from another when several play at once. --loudness skips
// the frequency search (the hz column is 0), which is most of the work on long files.
//
// The wave driver leaves the header sizes unset while the game runs, so a file still being
// written, or left by a game that was killed, reads to its end. A FILE ending in ".ogg" is decoded
// with the game's own decoder, so tests can compare what they heard with the sound file itself.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/pcm_clip.h"
#include "support/audio/wave_recording.h"

namespace {
constexpr double kDefaultWindow = 0.1;
constexpr double kSilentRms = 1e-3;  // below this no frequency is reported
constexpr double kWideStep = 5.0;    // Hz between the frequencies tried over the whole range
constexpr double kBandSteps = 250;   // frequencies tried across a band, at least 1 Hz apart

struct Band {
  double low = 0.0;
  double high = 0.0;

  double step() const { return std::max(1.0, (high - low) / kBandSteps); }
};

bool parseBand(const char* text, Band& band) {
  char* end = nullptr;
  band.low = std::strtod(text, &end);
  if (*end != ':') return false;
  band.high = std::strtod(end + 1, &end);
  return *end == '\0' && band.low > 0.0 && band.high >= band.low;
}

// Channels averaged, as the wave reader does.
bool readOgg(const std::string& path, testaudio::Recording& out) {
  PcmClip clip;
  if (!decodeOggFile(path, clip)) return false;
  out.sampleRate = clip.sampleRate;
  out.mono.clear();
  for (size_t i = 0; i + static_cast<size_t>(clip.channels) <= clip.samples.size(); i += clip.channels) {
    double sum = 0.0;
    for (int c = 0; c < clip.channels; ++c) sum += clip.samples[i + static_cast<size_t>(c)] / 32768.0;
    out.mono.push_back(static_cast<float>(sum / clip.channels));
  }
  return true;
}

bool endsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool loudnessOnly = argc > 1 && std::string(argv[1]) == "--loudness";
  if (loudnessOnly) {
    --argc;
    ++argv;
  }
  if (argc < 2) {
    std::printf("usage: wavprobe [--loudness] FILE [WINDOW_SECONDS [LOW:HIGH ...]]\n");
    return 2;
  }
  const std::string path = argv[1];
  const double window = argc > 2 ? std::atof(argv[2]) : kDefaultWindow;
  std::vector<Band> bands;
  for (int i = 3; i < argc && !loudnessOnly; ++i) {
    Band band;
    if (!parseBand(argv[i], band)) {
      std::printf("bad band %s: want LOW:HIGH in Hz\n", argv[i]);
      return 2;
    }
    bands.push_back(band);
  }
  testaudio::Recording recording;
  const bool read = endsWith(path, ".ogg") ? readOgg(path, recording) : testaudio::readWave(path, recording);
  if (!read || !(window > 0.0)) {
    std::printf("cannot read %s\n", path.c_str());
    return 1;
  }
  std::printf("# rate %d seconds %.3f\n# time rms hz", recording.sampleRate, recording.seconds());
  for (const Band& band : bands) std::printf(" hz[%g:%g] amp", band.low, band.high);
  std::printf("\n");
  for (double t = 0.0; t + window <= recording.seconds() + 1e-9; t += window) {
    const double rms = recording.rms(t, t + window);
    const bool search = rms > kSilentRms && !loudnessOnly;
    const double hz = search ? recording.dominantFrequency(t, t + window, 40.0, 5000.0, kWideStep) : 0.0;
    std::printf("%.3f %.5f %.0f", t, rms, hz);
    for (const Band& band : bands) {
      const double peak =
          search ? recording.dominantFrequency(t, t + window, band.low, band.high, band.step()) : 0.0;
      std::printf(" %.0f %.5f", peak, peak > 0.0 ? recording.magnitude(peak, t, t + window) : 0.0);
    }
    std::printf("\n");
  }
  return 0;
}
