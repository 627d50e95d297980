// A handle to one sound the engine plays. The engine owns every handle; a pointer it hands out is
// never freed, so callers may keep it for the whole run.
//
// A handle without a source is silent: every operation is then a no-op apart from remembering what
// was asked. That is what a file that could not be loaded gives, what a one-shot becomes once it has
// played to its end and its source went back to the engine, and what a default-constructed Sound is
// (a caller without an engine can hold one of those and keep its code unconditional).
#pragma once

struct Sound {
  // Pauses, or resumes at the position reached. A one-shot that has ended stays ended.
  void setIsPaused(bool pause);
  bool getIsPaused() const { return paused; }
  // 0 is silent, 1 full; larger values play at full volume, negative ones count as 0.
  void setVolume(float newVolume);
  // 1 is the recorded pitch and tempo; 2 is an octave up and twice as fast. Values of 0 or less are ignored.
  void setPlaybackSpeed(float speed);

  bool isSilent() const { return source == 0; }

  unsigned int source = 0;  // OpenAL source name; 0 when silent
  bool looped = false;
  bool paused = false;
  float volume = 1.0f;
  float playbackSpeed = 1.0f;
};
