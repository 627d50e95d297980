// "never_ever_land": a 64-second synth track in A minor at 120 beats a minute: pads, a bassline, an
// arpeggio, a lead melody and a drum kit, rendered by a small sequencer. The piece is exactly 32 bars long;
// everything that rings past its end (notes, echoes, reverb) is folded back onto its start, so the file
// loops without a seam.
#include <algorithm>
#include <cmath>
#include <vector>

#include "sound_gen.h"
#include "sound_synth.h"

namespace {

constexpr int kBars = 32;
constexpr int kStepsPerBar = 16;
// This is 5512.5 samples, not a whole number, so positions are rounded from the step count and
// never summed from rounded steps.
constexpr double kSamplesPerStep = kSampleRate * 60.0 / 120.0 / 4.0;  // a sixteenth at 120 bpm
// 512 steps of 5512.5 samples give exactly 2822400, or 64 seconds.
const size_t kLoopLength = static_cast<size_t>(kBars * kStepsPerBar * kSamplesPerStep);
// Room for notes that ring past the loop's end. Bus::add does not check its index, so no
// instrument may sound longer than these four seconds beyond the last step.
const size_t kTail = 4 * kSampleRate;
// At volume 0.4 this stays below the engine even at its quietest (volume 0.2, RMS 0.2 in the file).
constexpr float kMusicRms = 0.085f;

// Rounds the absolute position, so errors never build up: step 1 is 5513, step 2 is 11025 and step
// 3 is 16538.
size_t stepToSample(int step) {
  return static_cast<size_t>(std::lround(step * kSamplesPerStep));
}

// One stereo part of the mix. Notes are added into a buffer longer than the loop, and fold() then
// brings the overhang back to the start; it belongs after the last note and before effects that
// work on the loop alone.
struct Bus {
  Samples left, right;
  Bus() : left(kLoopLength + kTail, 0.0f), right(kLoopLength + kTail, 0.0f) {}
  // Adds to what is there, so notes may overlap. The squares of the two gains sum to 1; pan must
  // stay within 0..1 to keep both roots real.
  void add(size_t i, float v, float pan) {  // pan 0 = left, 1 = right, equal power
    left[i] += v * std::sqrt(1.0f - pan);
    right[i] += v * std::sqrt(pan);
  }
  void fold() {
    foldTail(left, kLoopLength);
    foldTail(right, kLoopLength);
  }
};

// Band-limited sawtooth (polyBLEP), phase in [0, 1), dt = frequency / sample rate.
float saw(float phase, float dt) {
  float v = 2.0f * phase - 1.0f;
  // Within one sample on either side of the wrap a parabola rounds off the jump from 1 to -1. Both
  // sides meet at 0: at phase 0 the ramp's -1 is corrected by +1, and just below phase 1 its 1 by
  // -1.
  if (phase < dt) {
    float t = phase / dt;
    v -= t + t - t * t - 1.0f;
  } else if (phase > 1.0f - dt) {
    float t = (phase - 1.0f) / dt;
    v -= t * t + t + t + 1.0f;
  }
  return v;
}

// Subtracting a saw half a cycle away cancels the ramps and leaves two flat levels, -0.5 in the
// first half and 0.5 in the second. At phase 0.25 this is 0.5 * (-0.5 - 0.5) = -0.5.
float square(float phase, float dt) {
  float p2 = phase + 0.5f;
  if (p2 >= 1.0f) p2 -= 1.0f;
  return 0.5f * (saw(phase, dt) - saw(p2, dt));
}

// ---- The score ----

struct Chord {
  int root;      // bass note (MIDI)
  int notes[4];  // pad voicing
};

// The voicings stay within 55..69, so the pads move by small steps from chord to chord. kE differs
// from kEm by its raised third, 56 and 68 in place of 55 and 67, which pulls back to A minor.
const Chord kAm{45, {57, 60, 64, 69}}, kF{41, {57, 60, 65, 69}}, kC{48, {55, 60, 64, 67}},
    kG{43, {55, 59, 62, 67}}, kEm{40, {55, 59, 64, 67}}, kE{40, {56, 59, 64, 68}};

const Chord& chordOfBar(int bar) {
  static const Chord* verse[4] = {&kAm, &kF, &kC, &kG};
  static const Chord* bridge[8] = {&kF, &kG, &kEm, &kAm, &kF, &kG, &kEm, &kE};
  // Bars 16 to 23 follow the bridge, which ends on kE just before bar 24 returns to kAm. Elsewhere
  // four chords repeat, and bar 31's kG leads round the loop to kAm in bar 0.
  if (bar >= 16 && bar < 24) return *bridge[bar - 16];
  return *verse[bar % 4];
}

struct Note {
  int step;    // sixteenth within the phrase
  int length;  // sixteenths
  int pitch;   // MIDI
};

// Eight-bar melodies, sixteenths from the phrase's start.
const std::vector<Note>& melodyA() {
  // Static, so the returned reference stays valid. The last note ends at step 128, exactly eight
  // bars, and the next phrase can follow directly.
  static const std::vector<Note> m = {
      {0, 4, 76},   {4, 2, 81},   {6, 2, 79},   {8, 4, 76},  {12, 2, 74},  {14, 2, 72},  {16, 4, 72},
      {20, 2, 74},  {22, 2, 76},  {24, 6, 77},  {30, 2, 72}, {32, 4, 76},  {36, 4, 79},  {40, 2, 76},
      {42, 2, 74},  {44, 4, 72},  {48, 6, 74},  {54, 2, 71}, {56, 4, 67},  {64, 4, 76},  {68, 2, 81},
      {70, 2, 83},  {72, 4, 84},  {76, 2, 83},  {78, 2, 81}, {80, 4, 81},  {84, 2, 79},  {86, 2, 77},
      {88, 4, 76},  {92, 2, 77},  {94, 2, 79},  {96, 4, 76}, {100, 2, 72}, {102, 2, 74}, {104, 4, 76},
      {108, 4, 79}, {112, 4, 74}, {116, 4, 76}, {120, 8, 74}};
  return m;
}

const std::vector<Note>& melodyB() {
  // Written to fit the bridge chords: pitch 80 at step 112 is the G sharp of kE, the chord of the
  // phrase's eighth bar when it starts at bar 16.
  static const std::vector<Note> m = {{0, 6, 81},   {6, 2, 84},   {8, 4, 81},   {12, 4, 79},  {16, 6, 79},
                                      {22, 2, 83},  {24, 4, 86},  {28, 4, 83},  {32, 4, 83},  {36, 4, 79},
                                      {40, 4, 76},  {44, 4, 79},  {48, 12, 81}, {64, 4, 84},  {68, 4, 81},
                                      {72, 4, 77},  {76, 4, 81},  {80, 4, 83},  {84, 4, 79},  {88, 4, 74},
                                      {92, 2, 79},  {94, 2, 81},  {96, 6, 83},  {102, 2, 81}, {104, 4, 79},
                                      {108, 4, 76}, {112, 4, 80}, {116, 2, 81}, {118, 2, 83}, {120, 8, 76}};
  return m;
}

// ---- Instruments ----

void kick(Bus& bus, size_t at, float gain) {
  float phase = 0.0f;
  for (size_t i = 0; i < static_cast<size_t>(0.4f * kSampleRate); ++i) {
    float t = static_cast<float>(i) / kSampleRate;
    // The pitch glides down towards 45 Hz, so phase is summed sample by sample, in cycles;
    // frequency times t would give the wrong pitch while the frequency changes.
    phase += (45.0f + 110.0f * expDecay(t, 0.03f)) / kSampleRate;
    float v = std::sin(kTwoPiF * phase) * expDecay(t, 0.22f) + 0.3f * expDecay(t, 0.002f);
    bus.add(at + i, gain * v, 0.5f);
  }
}

// A decaying 190 Hz tone under band-passed noise. The caller's generator is shared between hits,
// so they do not repeat the same noise, and the order of calls affects the samples.
void snare(Bus& bus, size_t at, float gain, Noise& noise) {
  Biquad body = Biquad::bandpass(1800.0f, 0.8f);
  for (size_t i = 0; i < static_cast<size_t>(0.3f * kSampleRate); ++i) {
    float t = static_cast<float>(i) / kSampleRate;
    float tone = std::sin(kTwoPiF * 190.0f * t) * expDecay(t, 0.05f);
    float rattle = body.process(noise.white()) * expDecay(t, 0.11f);
    bus.add(at + i, gain * (0.6f * tone + 1.4f * rattle), 0.48f);
  }
}

void hat(Bus& bus, size_t at, float gain, float decay, Noise& noise, float pan) {
  Biquad hiss = Biquad::highpass(7500.0f, 0.9f);
  // The length follows the decay, six decay times, so that the cut at the end is inaudible: 0.36
  // seconds for a decay of 0.06.
  for (size_t i = 0; i < static_cast<size_t>(decay * 6.0f * kSampleRate); ++i) {
    float t = static_cast<float>(i) / kSampleRate;
    bus.add(at + i, gain * hiss.process(noise.white()) * expDecay(t, decay), pan);
  }
}

void bassNote(Bus& bus, size_t at, size_t length, int pitch, float gain) {
  float hz = midiToHz(static_cast<float>(pitch)), dt = hz / kSampleRate;
  float phase = 0.0f, sub = 0.0f;
  Biquad lp = Biquad::lowpass(1200.0f, 1.2f);
  size_t total = length + static_cast<size_t>(0.03f * kSampleRate);
  for (size_t i = 0; i < total; ++i) {
    float t = static_cast<float>(i) / kSampleRate;
    // The cutoff falls after the attack, which gives the note its pluck. New coefficients every 32
    // samples, about 0.7 ms, are fine enough for a smooth sweep and spare the work on each sample.
    if (i % 32 == 0) lp.retune(Biquad::lowpass(220.0f + 1600.0f * expDecay(t, 0.06f), 1.3f));
    phase += dt;
    if (phase >= 1.0f) phase -= 1.0f;
    // Half the phase step puts the sine one octave below the saw.
    sub += dt * 0.5f;
    if (sub >= 1.0f) sub -= 1.0f;
    // A 3 ms rise and a straight fade over the extra 30 ms after the note's length keep both ends
    // from clicking.
    float env = std::min(1.0f, t / 0.003f) *
                (i < length ? 1.0f : 1.0f - static_cast<float>(i - length) / (total - length));
    float v = lp.process(0.7f * saw(phase, dt) + 0.5f * std::sin(kTwoPiF * sub));
    bus.add(at + i, gain * env * v, 0.5f);
  }
}

void padChord(Bus& bus, size_t at, size_t length, const Chord& chord, float gain) {
  // In semitones, since midiToHz is given fractional pitches: each chord note sounds as three saws
  // a few hundredths apart, spread from left to right by the table below.
  const float detune[3] = {-0.08f, 0.0f, 0.07f};
  const float spread[3] = {0.2f, 0.5f, 0.8f};
  size_t release = static_cast<size_t>(0.5f * kSampleRate);
  for (int n = 0; n < 4; ++n)
    for (int d = 0; d < 3; ++d) {
      float hz = midiToHz(chord.notes[n] + detune[d]), dt = hz / kSampleRate;
      // Fixed, scattered starting phases keep the twelve voices from starting in step, without
      // needing a random generator.
      float phase = static_cast<float>((n * 3 + d) % 7) / 7.0f;
      Biquad lp = Biquad::lowpass(1600.0f, 0.8f);
      for (size_t i = 0; i < length + release; ++i) {
        float t = static_cast<float>(i) / kSampleRate;
        phase += dt;
        if (phase >= 1.0f) phase -= 1.0f;
        float env = std::min(1.0f, t / 0.25f);
        // The half-second release runs on beneath the next chord's quarter-second rise, so bars
        // blend into each other; after the last bar it runs into the bus tail.
        if (i >= length) env *= 1.0f - static_cast<float>(i - length) / release;
        bus.add(at + i, gain * env * lp.process(saw(phase, dt)), spread[d]);
      }
    }
}

void pluck(Bus& bus, size_t at, int pitch, float gain, float pan) {
  float hz = midiToHz(static_cast<float>(pitch)), dt = hz / kSampleRate;
  float phase = 0.0f;
  Biquad lp = Biquad::lowpass(3000.0f);
  // Each note rings for 0.35 seconds whatever the step, almost three sixteenths of 0.125 seconds,
  // so neighbouring notes overlap.
  for (size_t i = 0; i < static_cast<size_t>(0.35f * kSampleRate); ++i) {
    float t = static_cast<float>(i) / kSampleRate;
    if (i % 32 == 0) lp.retune(Biquad::lowpass(500.0f + 4000.0f * expDecay(t, 0.04f)));
    phase += dt;
    if (phase >= 1.0f) phase -= 1.0f;
    float v = lp.process(square(phase, dt)) * expDecay(t, 0.12f) * std::min(1.0f, t / 0.002f);
    bus.add(at + i, gain * v, pan);
  }
}

void leadNote(Bus& bus, size_t at, size_t length, int pitch, float gain) {
  float hz = midiToHz(static_cast<float>(pitch));
  float p1 = 0.0f, p2 = 0.3f;
  Biquad lp = Biquad::lowpass(2500.0f);
  size_t release = static_cast<size_t>(0.12f * kSampleRate);
  for (size_t i = 0; i < length + release; ++i) {
    float t = static_cast<float>(i) / kSampleRate;
    // Vibrato fades in between 0.15 and 0.4 seconds, so short notes stay nearly steady while held
    // ones waver by 0.6 percent, about a tenth of a semitone.
    float vibrato = 1.0f + 0.006f * smoothstep(0.15f, 0.4f, t) * std::sin(kTwoPiF * 5.5f * t);
    // The second oscillator runs 0.4 percent sharp, so the two drift against each other and
    // thicken the tone.
    float dt1 = hz * vibrato / kSampleRate, dt2 = hz * vibrato * 1.004f / kSampleRate;
    p1 += dt1;
    if (p1 >= 1.0f) p1 -= 1.0f;
    p2 += dt2;
    if (p2 >= 1.0f) p2 -= 1.0f;
    if (i % 32 == 0) lp.retune(Biquad::lowpass(1400.0f + 2600.0f * expDecay(t, 0.15f)));
    float env = std::min(1.0f, t / 0.01f) * (0.75f + 0.25f * expDecay(t, 0.2f));
    if (i >= length) env *= 1.0f - static_cast<float>(i - length) / release;
    bus.add(at + i, gain * env * lp.process(0.5f * saw(p1, dt1) + 0.5f * square(p2, dt2)), 0.5f);
  }
}

// ---- Arrangement ----

void drums(Bus& bus) {
  Noise noise(961u);
  for (int bar = 0; bar < kBars; ++bar) {
    bool intro = bar < 8;
    bool fill = bar == kBars - 1 || bar == 15;
    for (int s = 0; s < kStepsPerBar; ++s) {
      size_t at = stepToSample(bar * kStepsPerBar + s);
      bool beat = s % 4 == 0;
      // The kick is absent from bars 0 to 3, plays on steps 0 and 8 in bars 4 to 7, and on each
      // beat from bar 8.
      if (beat && (!intro || (bar >= 4 && s % 8 == 0))) kick(bus, at, 0.6f);
      if (!intro && (s == 4 || s == 12)) snare(bus, at, 0.45f, noise);
      // Adds hits on steps 8, 10 and 14 with rising gains of 0.44, 0.5 and 0.62; step 12 is left
      // out because the backbeat snare already plays there.
      if (fill && s >= 8 && s % 2 == 0 && s != 12) snare(bus, at, 0.2f + 0.03f * s, noise);
      // Even steps carry the main hats, louder between the beats and longer there once the intro
      // is over. Odd steps add faint ones on the other side.
      if (s % 2 == 0)
        hat(bus, at, s % 4 == 2 ? 0.22f : 0.12f, s % 4 == 2 && !intro ? 0.06f : 0.02f, noise, 0.65f);
      else if (!intro)
        hat(bus, at, 0.06f, 0.015f, noise, 0.35f);
    }
  }
}

void bassline(Bus& bus) {
  // Eighths: root, root, octave, root ... with a fifth leading into the next bar.
  const int pattern[8] = {0, 0, 12, 0, 0, 12, 0, 7};
  for (int bar = 4; bar < kBars; ++bar) {
    const Chord& c = chordOfBar(bar);
    for (int e = 0; e < 8; ++e) {
      size_t at = stepToSample(bar * kStepsPerBar + e * 2);
      // An eighth is 11025 samples; taking off 800 starts the release before the next note, so
      // repeated roots are heard as separate notes.
      bassNote(bus, at, stepToSample(2) - stepToSample(0) - 800, c.root + pattern[e], e % 2 ? 0.26f : 0.34f);
    }
  }
}

void pads(Bus& bus) {
  for (int bar = 0; bar < kBars; ++bar)
    padChord(bus, stepToSample(bar * kStepsPerBar), stepToSample(kStepsPerBar) - stepToSample(0),
             chordOfBar(bar), 0.05f);
}

void arpeggio(Bus& bus) {
  for (int bar = 0; bar < kBars; ++bar) {
    if (bar >= 24 && bar < 28) continue;  // a breath before the last verse
    const Chord& c = chordOfBar(bar);
    const int order[8] = {0, 1, 2, 3, 2, 1, 3, 2};
    for (int s = 0; s < kStepsPerBar; ++s) {
      // One octave above the pad voicing, using the same chord notes; the eight-step order runs
      // twice a bar.
      int pitch = c.notes[order[s % 8]] + 12;
      pluck(bus, stepToSample(bar * kStepsPerBar + s), pitch, s % 4 == 0 ? 0.22f : 0.14f,
            s % 2 ? 0.3f : 0.7f);
    }
  }
}

void melody(Bus& bus) {
  auto phrase = [&](const std::vector<Note>& notes, int firstBar, int transpose) {
    for (const Note& n : notes) {
      size_t at = stepToSample(firstBar * kStepsPerBar + n.step);
      // The difference of two rounded positions, so a note ends exactly where its successor in the
      // table begins.
      size_t length = stepToSample(firstBar * kStepsPerBar + n.step + n.length) - at;
      // Leaves a gap before the release. Even the shortest notes in the tables, two steps or 11025
      // samples, give 1378 for the eighth, so the cap of 1200 applies to them all.
      leadNote(bus, at, length - std::min<size_t>(length / 8, 1200), n.pitch + transpose, 0.5f);
    }
  };
  phrase(melodyA(), 8, 0);
  phrase(melodyB(), 16, 0);
  // The last verse repeats the first melody an octave higher and ends at bar 32, the loop's end.
  phrase(melodyA(), 24, 12);
}

// Kick-driven ducking of the pads and arpeggio: the pulse of the track.
void duck(Bus& bus) {
  for (size_t i = 0; i < kLoopLength; ++i) {
    // The dip follows the beat grid, not the drum bus, so it is there from bar 0, before the first
    // kick. A beat is 22050 samples and the loop holds 128 of them, so the pulse stays even across
    // the seam.
    size_t intoBeat = static_cast<size_t>(std::fmod(static_cast<double>(i), kSamplesPerStep * 4));
    float t = static_cast<float>(intoBeat) / kSampleRate;
    float g = 1.0f - 0.45f * expDecay(t, 0.09f);
    bus.left[i] *= g;
    bus.right[i] *= g;
  }
}

// Dotted-eighth ping-pong echo, computed round the loop.
void pingPong(Bus& bus, float feedback, float mixLevel) {
  const size_t delay = stepToSample(3);
  Samples inLeft = bus.left, inRight = bus.right;
  Samples echoLeft(kLoopLength, 0.0f), echoRight(kLoopLength, 0.0f);
  for (int pass = 0; pass < 2; ++pass)  // the second pass sees the echoes that wrapped round
    for (size_t i = 0; i < kLoopLength; ++i) {
      // Adding the loop length first keeps the unsigned subtraction from going below zero; sample
      // 0 reads three steps before the loop's end.
      size_t j = (i + kLoopLength - delay) % kLoopLength;
      // The input, mixed to mono, enters on the left and each side then feeds the other. With
      // feedback 0.4 an impulse of 1 on both channels returns left at 0.4 after three steps, right
      // at 0.16 after six and left at 0.064 after nine.
      echoLeft[i] = feedback * (0.5f * (inLeft[j] + inRight[j]) + echoRight[j]);
      echoRight[i] = feedback * echoLeft[j];
    }
  for (size_t i = 0; i < kLoopLength; ++i) {
    bus.left[i] += mixLevel * echoLeft[i];
    bus.right[i] += mixLevel * echoRight[i];
  }
}

}  // namespace

Sound music() {
  Bus drumBus, bassBus, padBus, arpBus, leadBus;
  drums(drumBus);
  bassline(bassBus);
  pads(padBus);
  arpeggio(arpBus);
  melody(leadBus);
  // Folding comes before the effects: ducking and echo treat the loop as a circle and work only on
  // its first kLoopLength samples.
  for (Bus* b : {&drumBus, &bassBus, &padBus, &arpBus, &leadBus}) b->fold();
  duck(padBus);
  // Ducked before the echo is added, so the repeats are made from the pulsing signal but are not
  // ducked again themselves.
  duck(arpBus);
  pingPong(leadBus, 0.4f, 0.6f);
  pingPong(arpBus, 0.3f, 0.4f);
  // One shared room, fed by a send from every part but the bass.
  Reverb room{0.82f, 0.35f, 0.35f, 0.0f};
  Samples sendLeft(kLoopLength), sendRight(kLoopLength);
  for (size_t i = 0; i < kLoopLength; ++i) {
    // The arpeggio is halved here and in the final mix alike, so its share of room sound matches
    // that of pads and lead; drums send only a little to stay dry.
    sendLeft[i] = padBus.left[i] + leadBus.left[i] + 0.5f * arpBus.left[i] + 0.15f * drumBus.left[i];
    sendRight[i] = padBus.right[i] + leadBus.right[i] + 0.5f * arpBus.right[i] + 0.15f * drumBus.right[i];
  }
  Samples roomLeft = room.process(sendLeft, true, 0), roomRight = room.process(sendRight, true, 1);
  Sound s;
  s.left.resize(kLoopLength);
  s.right.resize(kLoopLength);
  for (size_t i = 0; i < kLoopLength; ++i) {
    s.left[i] = drumBus.left[i] + bassBus.left[i] + padBus.left[i] + leadBus.left[i] + 0.5f * arpBus.left[i] +
                roomLeft[i];
    s.right[i] = drumBus.right[i] + bassBus.right[i] + padBus.right[i] + leadBus.right[i] +
                 0.5f * arpBus.right[i] + roomRight[i];
  }
  // Levelling comes last, on the finished mix, so the gains above set the balance between parts
  // and not the loudness of the file.
  levelTo(s, kMusicRms);
  return s;
}
