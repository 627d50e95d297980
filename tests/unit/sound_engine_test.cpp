// Guards the sound engine against the faults a player hears or a long session suffers: a playback
// speed that does not move the pitch (OpenAL clamping it, or the wrong property), pausing that loses
// the position or is not silent, volume that does not scale, a one-shot that repeats or never gives
// its source back, bad files that crash or stay quiet about it, no audio device that crashes, and a
// context that asks OpenAL for more per voice than 2D sounds use.
//
// Everything is heard for real: OpenAL Soft's wave driver writes what it mixes into a file, which
// the tests read back and measure. The driver mixes in real time, so each case takes about a second.
#include "audio/sound_engine.h"

#include <AL/alc.h>
#include <AL/efx.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "support/audio/ogg_writer.h"
#include "support/audio/sound_engine_teardown.h"
#include "support/audio/wave_recording.h"

namespace {

using testaudio::Recording;

constexpr double kSilent = 1e-3;  // rms below this is silence
constexpr double kLoud = 0.05;    // a 0.5-amplitude mono tone at full volume mixes to about 0.21

std::string gFolder;  // temporary folder of the tones and the wave file

std::string path(const std::string& name) {
  return gFolder + "/" + name;
}

void sleepSeconds(double seconds) {
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// OpenAL Soft reads its configuration once per process, at the first call, so the wave driver and
// its file are set up before any test runs. ALSOFT_DRIVERS wins over the file and test.sh sets it to
// null, so it is set here too.
class WaveOutput : public ::testing::Environment {
 public:
  void SetUp() override {
    char pattern[] = "/tmp/hq-sound-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    gFolder = pattern;
    std::ofstream conf(path("alsoft.conf"));
    conf << "[general]\nchannels = stereo\nsample-type = int16\nfrequency = 44100\n"
         << "[wave]\nfile = " << path("out.wav") << "\n";
    conf.close();
    setenv("ALSOFT_CONF", path("alsoft.conf").c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);

    using testaudio::concat;
    using testaudio::sine;
    const std::pair<const char*, testaudio::Tone> tones[] = {
        {"a440.ogg", sine(440, 1.0)},
        {"a440_48k.ogg", sine(440, 1.0, 48000)},
        {"e660_stereo.ogg", sine(660, 1.0, 44100, 2)},
        {"two_notes.ogg", concat(sine(440, 0.5), sine(880, 0.5))},
        {"blip440.ogg", sine(440, 0.2)},
        {"long440.ogg", sine(440, 0.5)},
        {"long660.ogg", sine(660, 0.5)},
        {"click.ogg", sine(1000, 0.02)},
        {"three_channels.ogg", sine(440, 0.2, 44100, 3)},
        {"song.ogg", concat(sine(440, 3.0), sine(660, 2.5))},
    };
    for (const auto& [name, tone] : tones) ASSERT_TRUE(testaudio::writeOgg(path(name), tone)) << name;
    std::ofstream(path("junk.ogg")) << "This is not an OGG file at all, just text.\n";
    std::ofstream(path("empty.ogg")).close();
    std::system(("head -c 200 " + path("a440.ogg") + " > " + path("cut.ogg")).c_str());
  }
  void TearDown() override { std::system(("rm -rf " + gFolder).c_str()); }
};

const auto* const gWaveOutput = ::testing::AddGlobalTestEnvironment(new WaveOutput);

// Opens an engine on the wave driver, lets script play on it (the script sleeps to let time pass;
// the file's time 0 is when the engine was created), closes it and reads back what was written.
template <typename Script>
Recording record(Script script) {
  Recording recording;
  SoundEngine* engine = createSoundEngine();
  EXPECT_NE(engine, nullptr) << "the wave driver did not open";
  if (engine == nullptr) return recording;
  script(*engine);
  destroySoundEngine(engine);
  EXPECT_TRUE(testaudio::readWave(path("out.wav"), recording));
  return recording;
}

TEST(SoundEngine, PlaybackSpeedMovesThePitch) {
  struct Case {
    const char* file;
    float speed;
    double expectedHz;
  };
  // The vehicle's engine sound runs from 1.0 at rest to about 4.0 at top speed, and a little below
  // 1.0 after the last braking step.
  const Case cases[] = {
      {"a440.ogg", 1.0f, 440},    {"a440.ogg", 2.0f, 880},      {"a440.ogg", 4.0f, 1760},
      {"a440.ogg", 0.97f, 426.8}, {"a440_48k.ogg", 4.0f, 1760}, {"e660_stereo.ogg", 1.5f, 990},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " at speed " + std::to_string(c.speed));
    Recording r = record([&](SoundEngine& engine) {
      Sound* sound = engine.play2D(path(c.file), true, false);
      sound->setPlaybackSpeed(c.speed);
      EXPECT_FLOAT_EQ(sound->playbackSpeed, c.speed);
      sleepSeconds(0.7);
    });
    const double start = r.onset(kLoud);
    ASSERT_GE(start, 0.0) << "nothing was heard";
    EXPECT_NEAR(r.dominantFrequency(start + 0.05, start + 0.4), c.expectedHz, c.expectedHz * 0.02);
  }
}

TEST(SoundEngine, VolumeScalesTheAmplitude) {
  struct Case {
    float volume;
    double expectedRatio;  // to full volume
  };
  // Values above 1 play at full volume: OpenAL's default maximum gain caps them without clipping.
  const Case cases[] = {{0.5f, 0.5}, {0.2f, 0.2}, {0.0f, 0.0}, {1.2f, 1.0}, {-1.0f, 0.0}};
  auto loudness = [](float volume) {
    Recording r = record([&](SoundEngine& engine) {
      engine.play2D(path("a440.ogg"), true, false)->setVolume(volume);
      sleepSeconds(0.8);
    });
    return r.rms(0.35, 0.75);
  };
  const double full = loudness(1.0f);
  ASSERT_GT(full, kLoud);
  for (const Case& c : cases) {
    SCOPED_TRACE("volume " + std::to_string(c.volume));
    EXPECT_NEAR(loudness(c.volume) / full, c.expectedRatio, 0.03);
  }
}

TEST(SoundEngine, StartedPausedStaysSilentUntilResumed) {
  Recording r = record([](SoundEngine& engine) {
    Sound* sound = engine.play2D(path("a440.ogg"), true, true);
    EXPECT_TRUE(sound->getIsPaused());
    sleepSeconds(0.5);
    sound->setIsPaused(false);
    EXPECT_FALSE(sound->getIsPaused());
    sleepSeconds(0.5);
    sound->setIsPaused(true);
    EXPECT_TRUE(sound->getIsPaused());
    sleepSeconds(0.5);
  });
  const auto heard = r.loudStretches(kLoud);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_GT(heard[0].first, 0.35) << "heard before it was resumed";
  EXPECT_LT(r.rms(0.0, heard[0].first - 0.02), kSilent);
  EXPECT_NEAR(heard[0].second - heard[0].first, 0.5, 0.15);
}

// two_notes.ogg is 0.5 s of 440 Hz, then 0.5 s of 880 Hz. Paused after about 0.25 s and resumed
// 0.5 s later, it must go on where it was: heard for 1.0 s in all, in two stretches, ending on 880 Hz.
// Restarting from the top would make it sound about 1.25 s.
TEST(SoundEngine, ResumeGoesOnWherePaused) {
  Recording r = record([](SoundEngine& engine) {
    Sound* sound = engine.play2D(path("two_notes.ogg"), false, false);
    sleepSeconds(0.25);
    sound->setIsPaused(true);
    sleepSeconds(0.5);
    sound->setIsPaused(false);
    sleepSeconds(1.1);
  });
  const auto heard = r.loudStretches(kLoud);
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_NEAR(heard[1].first - heard[0].second, 0.5, 0.15) << "the pause";
  EXPECT_NEAR(r.loudSeconds(kLoud), 1.0, 0.06);
  EXPECT_NEAR(r.dominantFrequency(heard[0].first + 0.02, heard[0].second - 0.02), 440, 10);
  EXPECT_NEAR(r.dominantFrequency(heard[1].second - 0.35, heard[1].second - 0.05), 880, 15);
}

// song.ogg, 3 s of 440 Hz then 2.5 s of 660 Hz, is long enough to stream. Heard for 2 s (longer than the
// buffers queued at the start hold), paused for 0.5 s and resumed, it must go on where it was and reach
// the second note 1 s later: a feeder that stops refilling falls silent, one that restarts the file plays
// 440 Hz there.
TEST(SoundEngine, LongLoopedSoundStreamsAndGoesOnWherePaused) {
  Recording r = record([](SoundEngine& engine) {
    Sound* sound = engine.play2D(path("song.ogg"), true, false);
    EXPECT_EQ(engine.streams.size(), 1u);
    EXPECT_EQ(engine.buffers.count(path("song.ogg")), 0u) << "decoded whole";
    sleepSeconds(2.0);
    sound->setIsPaused(true);
    sleepSeconds(0.5);
    sound->setIsPaused(false);
    sleepSeconds(1.6);
  });
  const auto heard = r.loudStretches(kLoud);
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_NEAR(heard[0].second - heard[0].first, 2.0, 0.15);
  EXPECT_NEAR(heard[1].first - heard[0].second, 0.5, 0.15) << "the pause";
  const double resumedAt = heard[0].second - heard[0].first;  // seconds into the song
  EXPECT_NEAR(r.dominantFrequency(heard[1].first + 0.1, heard[1].first + 3.0 - resumedAt - 0.1), 440, 10);
  EXPECT_NEAR(r.dominantFrequency(heard[1].first + 3.0 - resumedAt + 0.1, heard[1].second - 0.05), 660, 15);
}

TEST(SoundEngine, OneShotPlaysOnceAndGivesItsSourceBack) {
  Sound* stale = nullptr;
  Recording r = record([&](SoundEngine& engine) {
    stale = engine.play2D(path("blip440.ogg"), false, false);
    EXPECT_EQ(engine.busySources(), 1);
    sleepSeconds(0.5);
    engine.update();
    EXPECT_EQ(engine.busySources(), 0);
    EXPECT_TRUE(stale->isSilent());
    // The handle outlived its source: using it must neither crash nor bring the sound back.
    stale->setIsPaused(true);
    stale->setIsPaused(false);
    stale->setVolume(1.0f);
    stale->setPlaybackSpeed(2.0f);
    sleepSeconds(0.4);
  });
  const auto heard = r.loudStretches(kLoud);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_NEAR(heard[0].second - heard[0].first, 0.2, 0.03);
  EXPECT_LT(r.rms(heard[0].second + 0.02, r.seconds()), kSilent);
}

TEST(SoundEngine, OneShotsOverlapAndShareTheirDecodedBuffer) {
  Recording r = record([](SoundEngine& engine) {
    engine.play2D(path("long440.ogg"), false, false);
    engine.play2D(path("long660.ogg"), false, false);
    engine.play2D(path("long440.ogg"), false, false)->setVolume(0.0f);
    EXPECT_EQ(engine.busySources(), 3);
    EXPECT_EQ(engine.buffers.size(), 2u);
    sleepSeconds(0.8);
  });
  const double start = r.onset(kLoud);
  ASSERT_GE(start, 0.0) << "nothing was heard";
  const double a = r.magnitude(440, start + 0.05, start + 0.4),
               e = r.magnitude(660, start + 0.05, start + 0.4);
  EXPECT_GT(a, 0.1);
  EXPECT_GT(e, 0.1);
  EXPECT_NEAR(a / e, 1.0, 0.15) << "the muted third play must not add to the first";
}

TEST(SoundEngine, BadFileGivesSilentHandleAndOneLine) {
  const char* files[] = {"missing.ogg", "junk.ogg", "empty.ogg", "cut.ogg", "three_channels.ogg"};
  SoundEngine* engine = createSoundEngine();
  ASSERT_NE(engine, nullptr);
  for (const char* file : files) {
    for (bool looped : {true, false}) {
      SCOPED_TRACE(std::string(file) + (looped ? " looped" : " once"));
      ::testing::internal::CaptureStdout();
      Sound* sound = engine->play2D(path(file), looped, false);
      EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Could not load sound " + path(file) + "\n");
      ASSERT_NE(sound, nullptr);
      EXPECT_TRUE(sound->isSilent());
      sound->setVolume(0.5f);
      sound->setPlaybackSpeed(3.0f);
      sound->setIsPaused(true);
      EXPECT_TRUE(sound->getIsPaused());
      sound->setIsPaused(false);
      EXPECT_FALSE(sound->getIsPaused());
    }
  }
  EXPECT_EQ(engine->busySources(), 0);
  destroySoundEngine(engine);
}

// The game decodes its effects at start-up: quietly, once, and a bad file still speaks up when played.
TEST(SoundEngine, PreloadDecodesOnceAndQuietly) {
  SoundEngine* engine = createSoundEngine();
  ASSERT_NE(engine, nullptr);
  ::testing::internal::CaptureStdout();
  engine->preload(path("long440.ogg"));
  engine->preload(path("junk.ogg"));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(engine->buffers.size(), 2u);
  EXPECT_EQ(engine->busySources(), 0) << "preloading plays nothing";
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(engine->play2D(path("long440.ogg"), false, false)->isSilent());
  EXPECT_TRUE(engine->play2D(path("junk.ogg"), false, false)->isSilent());
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Could not load sound " + path("junk.ogg") + "\n");
  EXPECT_EQ(engine->buffers.size(), 2u);
  destroySoundEngine(engine);
}

// Every sound is 2D without effects. OpenAL Soft sizes each of its many voices for the auxiliary sends
// the context asks for (two by default): asking for none keeps that memory out of the whole run.
TEST(SoundEngine, ContextAsksForNoAuxiliarySends) {
  SoundEngine* engine = createSoundEngine();
  ASSERT_NE(engine, nullptr);
  ALCint sends = -1;
  alcGetIntegerv(engine->device, ALC_MAX_AUXILIARY_SENDS, 1, &sends);
  EXPECT_EQ(sends, 0);
  EXPECT_FALSE(engine->play2D(path("long440.ogg"), false, false)->isSilent()) << "a sound still plays";
  destroySoundEngine(engine);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

long residentKilobytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// A long session plays one-shots for hours: sources, handle records and memory must stop growing once
// the number of sounds overlapping stops growing. A burst beyond OpenAL's source limit must drop
// sounds, not crash, and leave the engine working.
TEST(SoundEngine, ThousandsOfOneShotsStayFlat) {
  SoundEngine* engine = createSoundEngine();
  ASSERT_NE(engine, nullptr);
  auto playClicks = [&](int count, double gapSeconds) {
    for (int i = 0; i < count; ++i) {
      engine->play2D(path("click.ogg"), false, false);
      if (gapSeconds > 0) sleepSeconds(gapSeconds);
    }
  };
  playClicks(500, 0.0005);
  const long residentBefore = residentKilobytes();
  const int sourcesBefore = engine->createdSources;
  playClicks(6000, 0.0005);
  const long residentAfter = residentKilobytes();
  const int sourcesAfter = engine->createdSources;

  playClicks(400, 0.0);  // 400 at once: more than OpenAL Soft's 256 sources
  const int sourcesAtBurst = engine->createdSources;
  sleepSeconds(0.2);
  engine->update();
  const int busyAfterBurst = engine->busySources();
  Sound* afterBurst = engine->play2D(path("click.ogg"), false, false);

  std::printf("sources after 500 plays %d, after 6500 %d, at a 400-play burst %d; busy after it %d\n",
              sourcesBefore, sourcesAfter, sourcesAtBurst, busyAfterBurst);
  std::printf("resident %ld kB after 500 plays, %ld kB after 6500; %zu handle records\n", residentBefore,
              residentAfter, engine->sounds.size());
  EXPECT_LE(sourcesAfter, 256);
  EXPECT_LE(sourcesAtBurst, 256);
  EXPECT_EQ(busyAfterBurst, 0);
  EXPECT_FALSE(afterBurst->isSilent());
  EXPECT_LE(engine->sounds.size(), SoundEngine::kSpentOneShotsKept + 400);
  // AddressSanitizer keeps freed memory in quarantine, so resident memory only means something without it.
  if (!kSanitized) {
    EXPECT_LT(residentAfter - residentBefore, 1024) << "kB grown over 6000 plays";
  }
  destroySoundEngine(engine);
}

// A death-test child ends without the environment's tear-down, so it clears its own folder.
int leaveChild(int code) {
  std::system(("rm -rf " + gFolder).c_str());
  return code;
}

// Which drivers OpenAL Soft may use is read once per process, so each case runs in a fresh child.
TEST(SoundEngineDeathTest, DriverDecidesWhetherAnEngineStarts) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  struct Case {
    const char* drivers;
    int exitCode;  // 0: no engine, 1: an engine that plays
  };
  // "null" plays to nowhere; a driver that does not exist leaves no device at all.
  const Case cases[] = {{"null", 1}, {"no-such-driver", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drivers);
    EXPECT_EXIT(
        {
          setenv("ALSOFT_DRIVERS", c.drivers, 1);
          SoundEngine* engine = createSoundEngine();
          if (engine != nullptr) {
            Sound* sound = engine->play2D(path("a440.ogg"), true, false);
            sound->setPlaybackSpeed(4.0f);
            std::_Exit(leaveChild(sound->isSilent() ? 2 : 1));
          }
          std::_Exit(leaveChild(0));
        },
        ::testing::ExitedWithCode(c.exitCode), "");
  }
}

}  // namespace
