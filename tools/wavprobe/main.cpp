// wavprobe FILE [WINDOW_SECONDS]
// Prints one line per window of the recording: its start time, loudness (rms, 0..1) and strongest
// frequency, so shell tests can check with awk when a sound was heard and how high it was.
// The wave driver leaves the header sizes unset while the game runs, so a file still being
// written, or left by a game that was killed, reads to its end.
#include <cstdio>
#include <cstdlib>

#include "support/audio/wave_recording.h"

namespace {
constexpr double kDefaultWindow = 0.1;
constexpr double kSilentRms = 1e-3;  // below this no frequency is reported
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::printf("usage: wavprobe FILE [WINDOW_SECONDS]\n");
    return 2;
  }
  const double window = argc > 2 ? std::atof(argv[2]) : kDefaultWindow;
  testaudio::Recording recording;
  if (!testaudio::readWave(argv[1], recording) || !(window > 0.0)) {
    std::printf("cannot read %s\n", argv[1]);
    return 1;
  }
  std::printf("# rate %d seconds %.3f\n# time rms hz\n", recording.sampleRate, recording.seconds());
  for (double t = 0.0; t + window <= recording.seconds() + 1e-9; t += window) {
    const double rms = recording.rms(t, t + window);
    const double hz = rms > kSilentRms ? recording.dominantFrequency(t, t + window, 40.0, 5000.0, 5.0) : 0.0;
    std::printf("%.3f %.5f %.0f\n", t, rms, hz);
  }
  return 0;
}
