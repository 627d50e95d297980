#include "audio/sound.h"

#include <AL/al.h>

void Sound::setIsPaused(bool pause) {
  paused = pause;
  if (isSilent()) return;
  ALint state = AL_INITIAL;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  if (pause && state == AL_PLAYING) alSourcePause(source);
  // A stopped one-shot has played to its end; playing it again would restart it from the top.
  if (!pause && (state == AL_PAUSED || state == AL_INITIAL)) alSourcePlay(source);
}

void Sound::setVolume(float newVolume) {
  volume = newVolume > 0.0f ? newVolume : 0.0f;
  if (!isSilent()) alSourcef(source, AL_GAIN, volume);
}

void Sound::setPlaybackSpeed(float speed) {
  // OpenAL rejects a negative pitch and 0 would freeze the sound; NaN fails this test too.
  if (!(speed > 0.0f)) return;
  playbackSpeed = speed;
  if (!isSilent()) alSourcef(source, AL_PITCH, playbackSpeed);
}
