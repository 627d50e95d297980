// The sound engine: one OpenAL device and context, every sound file decoded once into a shared
// buffer, and the handles of everything played. Created once and kept for the whole run. A long looped
// sound (the music) is streamed from its file instead (MusicStream).
//
// One-shot sounds give their source back when they end (checked on every play and on update()), so
// a long session neither runs out of sources nor grows: the records of ended one-shots are reused,
// oldest first, once more than kSpentOneShotsKept of them have piled up.
#pragma once

#include <AL/alc.h>

#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "audio/music_stream.h"
#include "audio/sound.h"

struct SoundEngine {
  // Starts playing the file at path in 2D, from its start, and returns its handle; never null.
  // A file that cannot be loaded prints one line naming it and gives a silent handle.
  // When every source is busy the sound is dropped and the handle is silent too.
  Sound* play2D(const std::string& path, bool looped, bool startPaused);

  // Decodes the file now, so that its first play neither waits for the decoder nor grows the memory in
  // the middle of a race. Silent: a file that fails says so when it is played.
  void preload(const std::string& path);

  // Hands the sources of one-shots that have ended back to the engine. Cheap; call once a frame.
  void update();

  // Sources playing or held by a handle; the rest of createdSources wait in freeSources.
  int busySources() const { return createdSources - static_cast<int>(freeSources.size()); }

  // A stale one-shot handle stays silent for at least this many later one-shot plays before its
  // record may carry a new sound.
  static constexpr size_t kSpentOneShotsKept = 1024;

  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  std::unordered_map<std::string, unsigned int> buffers;  // by path; 0 marks a file that failed
  std::deque<Sound> sounds;           // every handle ever handed out; a deque keeps their addresses
  std::vector<Sound*> playingOnce;    // one-shots that still hold a source
  std::deque<Sound*> spentOnce;       // ended one-shots, oldest first
  std::vector<MusicStream*> streams;  // every stream started, running until stopped
  std::vector<unsigned int> freeSources;
  int createdSources = 0;
};

// Opens the default output device. Null when no device or context can be had; nothing is printed.
SoundEngine* createSoundEngine();
