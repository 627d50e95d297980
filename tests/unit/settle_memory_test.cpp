// Guards the one hand-back of memory after a race's first seconds: the game keeps freed memory mapped for
// steady frame times, so without it what the first frames freed would stay resident for the whole race;
// with it at every frame, the frame loop would pay for its own buffers again and again.
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "app/startup.h"
#include "game/frame_clock.h"

namespace {

long residentKb() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Frees `mb` megabytes of blocks small enough for the heap, which the game's thresholds make it keep.
void leaveFreedButResident(int mb) {
  constexpr size_t kBlock = 64 * 1024;  // below glibc's mapping threshold
  std::vector<char*> blocks(static_cast<size_t>(mb) * (1 << 20) / kBlock);
  for (char*& block : blocks) {
    block = static_cast<char*>(std::malloc(kBlock));
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, kBlock);
  }
  void* volatile after = std::malloc(64);  // keeps the blocks off the top of the heap
  for (char* block : blocks) std::free(block);
  (void)after;
}

TEST(SettleAfterFirstFrames, HandsBackWhatTheFirstSecondsFreedOnceAndOnlyOnce) {
#ifdef HQ_SANITIZED
  GTEST_SKIP() << "the sanitizers' allocator keeps its own books";
#endif
  mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
  mallopt(M_TOP_PAD, 64 * 1024 * 1024);
  constexpr int kMb = 48;
  FrameClock clock;

  leaveFreedButResident(kMb);
  const long early = residentKb();
  clock.raceSteps = static_cast<long>(1.0f * kStepsPerSecond);
  settleAfterFirstFrames(clock);
  EXPECT_GT(residentKb(), early - 1024 * kMb / 2) << "handed back during the race's first seconds";

  clock.raceSteps = static_cast<long>(4.0f * kStepsPerSecond);
  settleAfterFirstFrames(clock);
  EXPECT_LT(residentKb(), early - 1024 * kMb / 2) << "not handed back once the first seconds were over";

  leaveFreedButResident(kMb);
  const long later = residentKb();
  clock.raceSteps = static_cast<long>(30.0f * kStepsPerSecond);
  settleAfterFirstFrames(clock);
  EXPECT_GT(residentKb(), later - 1024 * kMb / 2) << "handed back again: the frame loop would pay for it";
}

}  // namespace
