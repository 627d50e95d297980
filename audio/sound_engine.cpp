#include "audio/sound_engine.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/efx.h>

#include <cstdio>

#include "audio/pcm_clip.h"

namespace {

// Every sound plays in 2D with no effects: a voice needs no auxiliary sends, and OpenAL Soft sizes each
// of its voices (hundreds of them, made with the context) for the sends it is asked for.
const ALCint kContextAttributes[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};

// Decodes the file into a new buffer. 0 when it cannot be loaded.
ALuint loadBuffer(const std::string& path) {
  PcmClip clip;
  if (!decodeOggFile(path, clip)) return 0;
  alGetError();
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  if (alGetError() != AL_NO_ERROR) return 0;
  const ALenum format = clip.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
  const auto bytes = static_cast<ALsizei>(clip.samples.size() * sizeof(int16_t));
  alBufferData(buffer, format, clip.samples.data(), bytes, clip.sampleRate);
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &buffer);
    return 0;
  }
  return buffer;
}

// The decoded buffer for path, decoding it on first use. A failure is remembered, so a bad file
// costs one attempt per run.
ALuint bufferFor(SoundEngine& engine, const std::string& path) {
  auto found = engine.buffers.find(path);
  if (found != engine.buffers.end()) return found->second;
  ALuint buffer = loadBuffer(path);
  engine.buffers.emplace(path, buffer);
  return buffer;
}

// A free source, or a new one. 0 when OpenAL has none left.
ALuint takeSource(SoundEngine& engine) {
  if (!engine.freeSources.empty()) {
    ALuint source = engine.freeSources.back();
    engine.freeSources.pop_back();
    return source;
  }
  alGetError();
  ALuint source = 0;
  alGenSources(1, &source);
  if (alGetError() != AL_NO_ERROR) return 0;
  ++engine.createdSources;
  return source;
}

// A cleared handle record. One-shot records are reused once enough ended ones have piled up; looped
// ones are few and kept apart.
Sound* newHandle(SoundEngine& engine, bool looped) {
  Sound* sound = nullptr;
  if (!looped && engine.spentOnce.size() > SoundEngine::kSpentOneShotsKept) {
    sound = engine.spentOnce.front();
    engine.spentOnce.pop_front();
  } else {
    sound = &engine.sounds.emplace_back();
  }
  *sound = Sound{};
  sound->looped = looped;
  return sound;
}

// 2D: the source sits on the listener, so neither distance nor direction changes it.
void placeOnListener(ALuint source) {
  alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
  alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
  alSourcef(source, AL_GAIN, 1.0f);
  alSourcef(source, AL_PITCH, 1.0f);
}

void startSource(ALuint source, ALuint buffer, bool looped, bool startPaused) {
  alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
  alSourcei(source, AL_LOOPING, looped ? AL_TRUE : AL_FALSE);
  placeOnListener(source);
  if (!startPaused) alSourcePlay(source);
}

// A long looped file plays from a stream; false for any other (it is then decoded whole).
bool playStreamed(SoundEngine& engine, const std::string& path, Sound& sound, bool startPaused) {
  auto* stream = new MusicStream();
  ALuint source = 0;
  if (!stream->open(path) || (source = takeSource(engine)) == 0) {
    stream->stop();
    delete stream;
    return false;
  }
  placeOnListener(source);
  if (!stream->start(source, startPaused)) {
    stream->stop();
    delete stream;
    engine.freeSources.push_back(source);
    return false;
  }
  sound.source = source;
  engine.streams.push_back(stream);
  return true;
}

}  // namespace

Sound* SoundEngine::play2D(const std::string& path, bool looped, bool startPaused) {
  update();
  Sound* sound = newHandle(*this, looped);
  sound->paused = startPaused;
  if (looped && buffers.count(path) == 0 && playStreamed(*this, path, *sound, startPaused)) return sound;

  ALuint buffer = bufferFor(*this, path);
  if (buffer == 0) std::printf("Could not load sound %s\n", path.c_str());
  ALuint source = buffer != 0 ? takeSource(*this) : 0;
  if (source == 0) {
    if (!looped) spentOnce.push_back(sound);
    return sound;
  }
  startSource(source, buffer, looped, startPaused);
  sound->source = source;
  if (!looped) playingOnce.push_back(sound);
  return sound;
}

void SoundEngine::preload(const std::string& path) {
  bufferFor(*this, path);
}

void SoundEngine::update() {
  for (size_t i = 0; i < playingOnce.size();) {
    Sound* sound = playingOnce[i];
    ALint state = AL_PLAYING;
    alGetSourcei(sound->source, AL_SOURCE_STATE, &state);
    if (state != AL_STOPPED) {
      ++i;
      continue;
    }
    alSourcei(sound->source, AL_BUFFER, 0);
    freeSources.push_back(sound->source);
    sound->source = 0;
    spentOnce.push_back(sound);
    playingOnce[i] = playingOnce.back();
    playingOnce.pop_back();
  }
}

SoundEngine* createSoundEngine() {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (device == nullptr) return nullptr;
  ALCcontext* context = alcCreateContext(device, kContextAttributes);
  if (context == nullptr || alcMakeContextCurrent(context) == ALC_FALSE) {
    if (context != nullptr) alcDestroyContext(context);
    alcCloseDevice(device);
    return nullptr;
  }
  auto* engine = new SoundEngine;
  engine->device = device;
  engine->context = context;
  return engine;
}
