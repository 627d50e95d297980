// The game's sound effects, all synthesised. Loudness is set by RMS so that the mix works at the game's
// volumes: the engine (played at 0.2 .. 1.2) is the loudest bed, the music (played at 0.4) sits under it.
#include <sys/stat.h>

#include <cmath>
#include <string>

#include "assetgen.h"
#include "sound_gen.h"
#include "sound_synth.h"

namespace {

constexpr float kEngineRms = 0.2f;
constexpr float kBrakeRms = 0.12f;
constexpr float kEffectRms = 0.2f;
// Lossy coding lets sharp noise overshoot by up to 30 %: one-shots keep that much headroom.
constexpr float kEffectCeiling = 0.7f;

// One combustion pulse: a thump, exhaust and body resonances ringing down, and a puff of noise.
void addFiringPulse(Samples& out, size_t at, float gain, Noise& noise) {
  const int length = 1400;
  Biquad puff = Biquad::bandpass(900.0f, 1.2f);
  for (int i = 0; i < length; ++i) {
    float t = static_cast<float>(i) / kSampleRate;
    float thump = std::sin(kTwoPiF * 55.0f * t) * expDecay(t, 0.012f);
    float exhaust = std::sin(kTwoPiF * 170.0f * t + 0.3f) * expDecay(t, 0.009f);
    float body = std::sin(kTwoPiF * 410.0f * t) * expDecay(t, 0.005f);
    float rasp = std::sin(kTwoPiF * 1230.0f * t) * expDecay(t, 0.0025f);
    float hiss = puff.process(noise.white()) * expDecay(t, 0.006f);
    float attack = std::min(1.0f, i / 30.0f);
    out[(at + i) % out.size()] +=
        gain * attack * (0.9f * thump + 0.8f * exhaust + 0.45f * body + 0.25f * rasp + 0.9f * hiss);
  }
}

// Idle of a small single-cylinder engine: 30 firings a second (period 1470 samples), 2 s = 60 periods.
// Played 1x .. 4x it runs from idle up to 120 Hz without changing character. Firings vary a little in
// strength and timing, repeating with the loop, so it does not sound like a buzzer.
Sound engine() {
  const int period = 1470;
  const int periods = 60;
  Sound s;
  s.left.assign(static_cast<size_t>(period) * periods, 0.0f);
  Noise noise(901u);
  Rng jitter(902u);
  for (int k = 0; k < periods; ++k) {
    float gain = 0.85f + 0.3f * jitter.uniform() + (k % 2 ? -0.08f : 0.08f);
    int shift = static_cast<int>(jitter.range(-25.0f, 25.0f));
    addFiringPulse(s.left, static_cast<size_t>(k * period + 40 + shift), gain, noise);
  }
  // Mechanical whine at a harmonic of the firing rate, so it keeps the loop's period.
  for (size_t i = 0; i < s.left.size(); ++i) {
    float t = static_cast<float>(i) / kSampleRate;
    s.left[i] += 0.04f * std::sin(kTwoPiF * 30.0f * 11.0f * t) + 0.05f * std::sin(kTwoPiF * 30.0f * 2.0f * t);
  }
  filterCircular(s.left, Biquad::lowpass(3500.0f));
  filterCircular(s.left, Biquad::highpass(35.0f));
  levelTo(s, kEngineRms);
  return s;
}

// Brake squeal: a screeching disc mode with a wobble, an inharmonic second mode, and scraping noise.
// 2 s; every frequency is a multiple of 0.5 Hz, so each completes whole cycles in the loop.
Sound brake() {
  const size_t length = 2 * kSampleRate;
  Sound s;
  s.left.assign(length, 0.0f);
  Noise noise(911u);
  Samples scrape(length);
  for (float& v : scrape) v = noise.white();
  filterCircular(scrape, Biquad::bandpass(2800.0f, 2.0f));
  Samples grind(length);
  for (float& v : grind) v = noise.white();
  filterCircular(grind, Biquad::lowpass(700.0f));
  for (size_t i = 0; i < length; ++i) {
    float t = static_cast<float>(i) / kSampleRate;
    float wobble = std::sin(kTwoPiF * 6.0f * t);
    float phase1 = kTwoPiF * 2600.0f * t + (0.006f * 2600.0f / 6.0f) * (1.0f - std::cos(kTwoPiF * 6.0f * t));
    float phase2 = kTwoPiF * 3710.5f * t;
    float swell = 0.75f + 0.25f * std::sin(kTwoPiF * 1.5f * t) * std::sin(kTwoPiF * 3.5f * t + 1.0f);
    float squeal =
        std::sin(phase1) + 0.3f * std::sin(2.0f * phase1) + 0.35f * std::sin(phase2) * (0.6f + 0.4f * wobble);
    s.left[i] = 0.9f * swell * squeal + 0.5f * scrape[i] + 0.35f * grind[i];
  }
  levelTo(s, kBrakeRms);
  return s;
}

// The flip: noise through a resonant band that sweeps up and back down, panned across, with a room tail.
Sound whoosh() {
  const size_t length = static_cast<size_t>(1.7f * kSampleRate);
  Sound s;
  s.left.assign(length, 0.0f);
  s.right.assign(length, 0.0f);
  Noise noise(921u);
  Biquad band = Biquad::bandpass(400.0f, 3.0f);
  Biquad air = Biquad::highpass(2500.0f);
  const float sweep = 0.7f;
  for (size_t i = 0; i < length; ++i) {
    float t = static_cast<float>(i) / kSampleRate;
    float x = clamp01(t / sweep);
    float env = std::sin(3.14159265f * x);
    env *= env;
    if (i % 32 == 0) band.retune(Biquad::bandpass(300.0f + 4200.0f * std::sin(3.14159265f * x * 0.8f), 3.0f));
    float n = noise.white();
    float v = env * (band.process(n) * 1.2f + 0.25f * air.process(n));
    float pan = 0.5f + 0.45f * std::sin(3.14159265f * (x - 0.5f));
    s.left[i] = v * std::sqrt(1.0f - pan);
    s.right[i] = v * std::sqrt(pan);
  }
  Reverb room{0.75f, 0.4f, 0.45f};
  s.left = room.process(s.left, false, 0);
  s.right = room.process(s.right, false, 1);
  levelTo(s, kEffectRms * 0.8f, kEffectCeiling);
  return s;
}

// An explosion: a sharp crack, a low boom whose brightness dies away, a sinking sub-thump, crackle and
// rumble.
Sound explosion() {
  const size_t length = static_cast<size_t>(3.5f * kSampleRate);
  Sound s;
  s.left.assign(length, 0.0f);
  Noise noise(931u);
  Rng crackle(932u);
  Biquad body = Biquad::lowpass(4000.0f, 0.9f);
  Biquad rumble = Biquad::lowpass(120.0f, 1.0f);
  float subPhase = 0.0f;
  for (size_t i = 0; i < length; ++i) {
    float t = static_cast<float>(i) / kSampleRate;
    if (i % 32 == 0) body.retune(Biquad::lowpass(180.0f + 4500.0f * expDecay(t, 0.18f), 0.9f));
    float n = noise.white();
    float crack = n * expDecay(t, 0.012f) * std::min(1.0f, t / 0.002f);
    float boom = body.process(n) * std::min(1.0f, t / 0.004f) * expDecay(t, 0.7f);
    subPhase += kTwoPiF * (28.0f + 60.0f * expDecay(t, 0.1f)) / kSampleRate;
    float sub = std::sin(subPhase) * expDecay(t, 0.45f);
    float tail = rumble.process(n) * 3.0f * expDecay(t, 1.4f) * std::min(1.0f, t / 0.1f);
    s.left[i] = 0.6f * crack + 1.3f * boom + 0.9f * sub + tail;
  }
  // Crackles: short bright pops thinning out over two seconds.
  for (int k = 0; k < 140; ++k) {
    float t0 = 0.05f + 2.2f * crackle.uniform() * crackle.uniform();
    size_t at = static_cast<size_t>(t0 * kSampleRate);
    float gain = 0.5f * crackle.uniform() * expDecay(t0, 0.8f);
    for (int j = 0; j < 300 && at + j < length; ++j)
      s.left[at + j] += gain * noise.white() * expDecay(j / static_cast<float>(kSampleRate), 0.0015f);
  }
  Reverb room{0.6f, 0.5f, 0.25f};
  s.left = room.process(s.left, false);
  for (size_t i = 0; i < 88; ++i) s.left[i] *= static_cast<float>(i) / 88.0f;  // 2 ms: no click in
  // Fade the last 50 ms to true silence.
  for (size_t i = length - 2205; i < length; ++i) s.left[i] *= static_cast<float>(length - i) / 2205.0f;
  levelTo(s, kEffectRms * 1.2f, kEffectCeiling);
  return s;
}

// A falling man's scream: a glottal buzz whose pitch leaps up, wavers and sinks, shaped by the formants
// of an open "aah" that closes towards "ooh", with breath noise and a rough, cracking voice.
Sound scream() {
  const float duration = 1.25f;
  const size_t length = static_cast<size_t>((duration + 0.6f) * kSampleRate);
  Sound s;
  s.left.assign(length, 0.0f);
  Noise noise(941u);
  Rng jitter(942u);
  struct Formant {
    float open, closed, q, gain;
  };
  const Formant formants[5] = {{820, 450, 6.0f, 1.0f},
                               {1220, 900, 8.0f, 0.7f},
                               {2850, 2600, 12.0f, 0.35f},
                               {3350, 3200, 14.0f, 0.22f},
                               {3900, 3800, 16.0f, 0.12f}};
  Biquad filters[5];
  for (int f = 0; f < 5; ++f) filters[f] = Biquad::bandpass(formants[f].open, formants[f].q);
  float phase = 0.0f, wander = 0.0f;
  for (size_t i = 0; i < length; ++i) {
    float t = static_cast<float>(i) / kSampleRate;
    float x = clamp01(t / duration);
    // Pitch: a leap from 480 to 720 Hz, a catch in the voice (a dip and a second, higher cry), then a
    // long fall to 330 Hz as the breath runs out.
    float pitch = 480.0f + 240.0f * smoothstep(0.0f, 0.05f, x) - 110.0f * band(x, 0.3f, 0.4f, 0.04f) +
                  40.0f * band(x, 0.42f, 0.6f, 0.05f) - 430.0f * smoothstep(0.6f, 1.0f, x);
    if (i % 441 == 0) wander = jitter.range(-1.0f, 1.0f);
    pitch *= 1.0f + 0.035f * std::sin(kTwoPiF * 6.2f * t) + 0.012f * wander;
    phase += pitch / kSampleRate;
    if (phase >= 1.0f) phase -= 1.0f;
    // Glottal pulse: a steep closing slope, every other pulse weaker for roughness.
    float glottal = phase < 0.6f ? std::sin(3.14159265f * phase / 0.6f)
                                 : -0.35f * std::sin(3.14159265f * (phase - 0.6f) / 0.4f);
    float rough = 0.75f + 0.25f * std::sin(kTwoPiF * pitch * 0.5f * t);  // period doubling: the rasp
    float breath = 0.2f + 0.3f * smoothstep(0.6f, 1.0f, x);              // a strained voice turns breathy
    float source = glottal * rough + breath * noise.white();
    if (i % 64 == 0) {
      float close = smoothstep(0.5f, 1.0f, x);
      for (int f = 0; f < 5; ++f)
        filters[f].retune(Biquad::bandpass(mix(formants[f].open, formants[f].closed, close), formants[f].q));
    }
    float voice = 0.0f;
    for (int f = 0; f < 5; ++f) voice += formants[f].gain * filters[f].process(source);
    float env = smoothstep(0.0f, 0.05f, t) * (1.0f - smoothstep(0.75f, 1.0f, x)) * (0.8f + 0.2f * (1.0f - x));
    s.left[i] = voice * env;
  }
  filterCircular(s.left, Biquad::highpass(150.0f));
  Reverb room{0.7f, 0.45f, 0.3f};
  s.left = room.process(s.left, false);
  for (size_t i = length - 4410; i < length; ++i) s.left[i] *= static_cast<float>(length - i) / 4410.0f;
  levelTo(s, kEffectRms, kEffectCeiling);
  return s;
}

// One struck bell: inharmonic partials, the higher ones dying faster.
void addBell(Samples& out, size_t at, float hz, float gain) {
  const float ratios[6] = {1.0f, 2.0f, 2.76f, 4.07f, 5.4f, 8.93f};
  const float levels[6] = {1.0f, 0.55f, 0.4f, 0.25f, 0.18f, 0.08f};
  const size_t length = static_cast<size_t>(2.5f * kSampleRate);
  for (size_t i = 0; i < length && at + i < out.size(); ++i) {
    float t = static_cast<float>(i) / kSampleRate;
    float v = 0.0f;
    for (int p = 0; p < 6; ++p)
      v += levels[p] * std::sin(kTwoPiF * hz * ratios[p] * t) * expDecay(t, 1.1f / (1.0f + p * 0.9f));
    out[at + i] += gain * v * std::min(1.0f, t / 0.002f);
  }
}

// The finish: a rising four-note chime, thrown back by a ping-pong echo that fades with each repeat.
Sound echo() {
  const size_t length = static_cast<size_t>(4.5f * kSampleRate);
  Samples dry(length, 0.0f);
  const float notes[4] = {84, 88, 91, 96};  // C6 E6 G6 C7
  for (int k = 0; k < 4; ++k)
    addBell(dry, static_cast<size_t>(k * 0.14f * kSampleRate), midiToHz(notes[k]), 0.3f);
  const size_t delay = static_cast<size_t>(0.32f * kSampleRate);
  Samples echoLeft(length, 0.0f), echoRight(length, 0.0f);
  Biquad darkLeft = Biquad::lowpass(3500.0f), darkRight = Biquad::lowpass(3500.0f);
  // Each repeat crosses to the other side, a little darker and quieter.
  for (size_t i = delay; i < length; ++i) {
    echoLeft[i] = 0.55f * darkLeft.process(dry[i - delay] + echoRight[i - delay]);
    echoRight[i] = 0.55f * darkRight.process(echoLeft[i - delay]);
  }
  Sound s;
  s.left.resize(length);
  s.right.resize(length);
  for (size_t i = 0; i < length; ++i) {
    s.left[i] = dry[i] + echoLeft[i];
    s.right[i] = dry[i] + echoRight[i];
  }
  Reverb room{0.7f, 0.4f, 0.25f};
  s.left = room.process(s.left, false, 0);
  s.right = room.process(s.right, false, 1);
  for (size_t i = length - 8820; i < length; ++i) {
    float k = static_cast<float>(length - i) / 8820.0f;
    s.left[i] *= k;
    s.right[i] *= k;
  }
  levelTo(s, kEffectRms * 0.7f, kEffectCeiling);
  return s;
}

}  // namespace

void generateSounds(const std::string& dataDir) {
  std::string dir = dataDir + "sounds/";
  mkdir(dir.c_str(), 0755);
  writeOgg(engine(), dir + "engine.ogg");
  writeOgg(brake(), dir + "break.ogg");
  writeOgg(music(), dir + "never_ever_land.ogg", 0.3f);
  writeOgg(whoosh(), dir + "Sharp_wipe_reverb.ogg");
  writeOgg(explosion(), dir + "explosion.ogg");
  writeOgg(scream(), dir + "WilhelmScream.ogg");
  writeOgg(echo(), dir + "echo.ogg");
}
