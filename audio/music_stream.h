// A long looped sound (the music) played from its file as it goes instead of decoded whole: decoded
// whole, the music alone would hold 12 MB for the whole run and cost a tenth of a second of every start.
// A feeder thread keeps a few short buffers queued on the sound's source; pause, volume and pitch work on
// the source as for any other sound.
#pragma once

#include <vorbis/vorbisfile.h>

#include <atomic>
#include <string>
#include <thread>

struct MusicStream {
  // Sounds shorter than this are decoded whole: they are small, and effects must start at once.
  static constexpr double kStreamFromSeconds = 5.0;
  static constexpr int kBuffers = 6;
  static constexpr int kBufferFrames = 8192;  // about 0.19 s at 44.1 kHz; all buffers hold about 1.1 s

  // Opens the file; false (and nothing left open) when it is not OGG Vorbis with one or two channels or
  // is shorter than kStreamFromSeconds.
  bool open(const std::string& path);
  // Queues the first buffers on source, plays it unless paused, and starts the feeder, which loops the
  // file for as long as the stream runs. False when OpenAL has no buffers to give.
  bool start(unsigned int source, bool paused);
  // Stops the feeder and the source and frees the buffers; the source itself stays with its owner.
  void stop();

  unsigned int source = 0;
  unsigned int buffers[kBuffers] = {};
  int channels = 0;
  long sampleRate = 0;

 private:
  bool fill(unsigned int buffer);
  void feed();

  OggVorbis_File file_{};
  bool opened_ = false;
  std::atomic<bool> stopping_{false};
  std::thread feeder_;
};
