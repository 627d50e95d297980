// Stops everything a sound engine plays and closes its device, which also finishes a wave file being
// written. The game keeps its engine to the end of the process; tests that open engines of their own
// close them here to read what was written.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include "audio/sound_engine.h"

inline void destroySoundEngine(SoundEngine* engine) {
  if (engine == nullptr) return;
  for (MusicStream* stream : engine->streams) {
    stream->stop();
    delete stream;
  }
  for (Sound& sound : engine->sounds) {
    if (sound.isSilent()) continue;
    alSourceStop(sound.source);
    alSourcei(sound.source, AL_BUFFER, 0);
    engine->freeSources.push_back(sound.source);
    sound.source = 0;
  }
  alDeleteSources(static_cast<ALsizei>(engine->freeSources.size()), engine->freeSources.data());
  for (const auto& entry : engine->buffers) {
    if (entry.second != 0) alDeleteBuffers(1, &entry.second);
  }
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(engine->context);
  alcCloseDevice(engine->device);
  delete engine;
}
