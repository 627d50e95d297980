#include "audio/music_stream.h"

#include <AL/al.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

constexpr auto kFeedEvery = std::chrono::milliseconds(20);
constexpr int kLittleEndian = 0;
constexpr int kSixteenBit = 2;
constexpr int kSigned = 1;

// Streams still running when the process ends are stopped before OpenAL shuts itself down, so that no
// feeder is left calling into a closed device.
std::mutex& runningLock() {
  static auto* lock = new std::mutex();
  return *lock;
}

std::vector<MusicStream*>& running() {
  static auto* streams = new std::vector<MusicStream*>();
  return *streams;
}

void stopRunningStreams() {
  std::vector<MusicStream*> streams;
  {
    std::lock_guard<std::mutex> hold(runningLock());
    streams = running();
  }
  for (MusicStream* stream : streams) stream->stop();
}

void registerRunning(MusicStream* stream) {
  std::lock_guard<std::mutex> hold(runningLock());
  static const bool registered = std::atexit(stopRunningStreams) == 0;
  (void)registered;
  running().push_back(stream);
}

void unregisterRunning(MusicStream* stream) {
  std::lock_guard<std::mutex> hold(runningLock());
  auto& streams = running();
  for (size_t i = 0; i < streams.size(); ++i) {
    if (streams[i] == stream) {
      streams.erase(streams.begin() + static_cast<long>(i));
      return;
    }
  }
}

}  // namespace

bool MusicStream::open(const std::string& path) {
  if (ov_fopen(path.c_str(), &file_) != 0) return false;
  vorbis_info* info = ov_info(&file_, -1);
  const bool usable = info != nullptr && (info->channels == 1 || info->channels == 2) && info->rate > 0 &&
                      ov_pcm_total(&file_, -1) >= static_cast<ogg_int64_t>(kStreamFromSeconds * info->rate);
  if (!usable) {
    ov_clear(&file_);
    return false;
  }
  channels = info->channels;
  sampleRate = info->rate;
  opened_ = true;
  return true;
}

// Decodes the next stretch into buffer, going back to the file's start at its end. False when nothing
// could be decoded (a damaged file): the buffer is then left out of the queue.
bool MusicStream::fill(unsigned int buffer) {
  std::vector<char> pcm(static_cast<size_t>(kBufferFrames * channels * kSixteenBit));
  size_t filled = 0;
  bool rewound = false;
  while (filled < pcm.size()) {
    int section = 0;
    const long got = ov_read(&file_, pcm.data() + filled, static_cast<int>(pcm.size() - filled),
                             kLittleEndian, kSixteenBit, kSigned, &section);
    if (got == OV_HOLE) continue;
    if (got < 0) break;
    if (got == 0) {
      // At the end: loop, but only once per buffer, so that a file without samples cannot spin here.
      if (rewound || ov_pcm_seek(&file_, 0) != 0) break;
      rewound = true;
      continue;
    }
    vorbis_info* info = ov_info(&file_, section);
    if (info == nullptr || info->channels != channels || info->rate != sampleRate) break;
    filled += static_cast<size_t>(got);
  }
  if (filled == 0) return false;
  const ALenum format = channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
  alBufferData(buffer, format, pcm.data(), static_cast<ALsizei>(filled), static_cast<ALsizei>(sampleRate));
  return true;
}

bool MusicStream::start(unsigned int streamSource, bool paused) {
  if (!opened_) return false;
  alGetError();
  alGenBuffers(kBuffers, buffers);
  if (alGetError() != AL_NO_ERROR) return false;
  source = streamSource;
  alSourcei(source, AL_LOOPING, AL_FALSE);  // the feeder loops the file itself
  for (unsigned int buffer : buffers)
    if (fill(buffer)) alSourceQueueBuffers(source, 1, &buffer);
  stopping_ = false;
  registerRunning(this);
  feeder_ = std::thread(&MusicStream::feed, this);
  // Last, as for a decoded sound: the caller sets the volume right after, before the mixer hears it.
  if (!paused) alSourcePlay(source);
  return true;
}

void MusicStream::feed() {
  while (!stopping_) {
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0; --processed) {
      ALuint buffer = 0;
      alSourceUnqueueBuffers(source, 1, &buffer);
      if (fill(buffer)) alSourceQueueBuffers(source, 1, &buffer);
    }
    // A source that ran dry (a feeder held up on a busy machine) stops by itself: go on from there.
    // Paused or not yet started, it is the game's to start.
    ALint state = AL_INITIAL, queued = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    if (state == AL_STOPPED && queued > 0) alSourcePlay(source);
    std::this_thread::sleep_for(kFeedEvery);
  }
}

void MusicStream::stop() {
  unregisterRunning(this);
  stopping_ = true;
  if (feeder_.joinable()) feeder_.join();
  if (source != 0) {
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    alDeleteBuffers(kBuffers, buffers);
    source = 0;
  }
  if (opened_) ov_clear(&file_);
  opened_ = false;
}
