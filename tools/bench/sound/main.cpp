// bench_sound [SECONDS [PLAYS_PER_SECOND]]
// A long session compressed: the scooter (its sound engine and three loops, as the game starts them)
// plays the four shipped one-shot effects in turn, many times a second, through the game's own
// PlayerVehicle::playSound, with the engine's once-a-frame update between plays. Every second it
// prints the plays so far, those dropped because every source was busy, the sources in use and
// created, the handle records and the resident memory: all but the plays must level off. Asserts
// nothing.
//
// Runs on whatever device OpenAL Soft opens; ALSOFT_DRIVERS=null plays to nowhere in real time.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "audio/sound.h"
#include "audio/sound_engine.h"
#include "game/player_vehicle.h"
#include "platform/config.h"

namespace {

constexpr double kDefaultSeconds = 20.0;
constexpr double kDefaultPlaysPerSecond = 50.0;  // about 150 effects sounding at once
constexpr const char* kEffects[] = {"Sharp_wipe_reverb.ogg", "explosion.ogg", "WilhelmScream.ogg",
                                    "echo.ogg"};

long residentKilobytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * 4;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : kDefaultSeconds;
  const double rate = argc > 2 ? std::atof(argv[2]) : kDefaultPlaysPerSecond;
  config().soundFolder = HQ_SOURCE_DIR "/data/Harrowquill2/sounds/";
  auto* vehicle = new PlayerVehicle();
  SoundEngine* engine = vehicle->soundEngine;
  if (!engine) return 1;  // the constructor has said why

  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  const auto period = std::chrono::duration<double>(1.0 / rate);
  long plays = 0, dropped = 0;
  double playSeconds = 0.0;
  std::printf("%8s %8s %8s %8s %8s %8s %10s %10s\n", "second", "plays", "dropped", "busy", "created",
              "handles", "rss_kb", "us/play");
  for (int second = 1; second <= static_cast<int>(seconds); ++second) {
    const auto end = start + std::chrono::seconds(second);
    while (Clock::now() < end) {
      const auto before = Clock::now();
      Sound* sound = vehicle->playSound(kEffects[plays % 4], false, false);
      sound->setVolume(0.6f);
      if (sound->isSilent()) ++dropped;
      engine->update();
      playSeconds += std::chrono::duration<double>(Clock::now() - before).count();
      ++plays;
      std::this_thread::sleep_until(before + period);
    }
    std::printf("%8d %8ld %8ld %8d %8d %8zu %10ld %10.1f\n", second, plays, dropped, engine->busySources(),
                engine->createdSources, engine->sounds.size(), residentKilobytes(),
                1e6 * playSeconds / plays);
    std::fflush(stdout);
  }
  return 0;
}
