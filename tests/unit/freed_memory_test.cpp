// Guards when freed memory goes back to the system: after the race's first seconds and after each change
// of the picture's size, and never otherwise. The game keeps freed memory mapped for steady frame times,
// so without these what those moments free would stay resident for the whole race; handed back at every
// frame, the frame loop would pay for its own buffers again and again.
#include "app/freed_memory.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <vector>

namespace {

long residentKb() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Frees `mb` megabytes of blocks, which the game's thresholds make the heap keep.
void leaveFreedButResident(int mb) {
  constexpr size_t kBlock = 64 * 1024;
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

TEST(FreedMemory, GoesBackAfterTheFirstSecondsAndAfterEachResizeOnly) {
  struct Frame {
    float raceSeconds;
    int resizes;
    bool handsBack;
  };
  const Frame frames[] = {
      {0.0f, 0, false}, {1.0f, 1, false},  // a resize in the first seconds waits for their end
      {2.9f, 2, false}, {3.0f, 2, true},   {3.5f, 2, false}, {10.0f, 2, false},
      {12.0f, 3, true}, {12.1f, 3, false}, {20.0f, 5, true}, {30.0f, 5, false},
  };
  FreedMemory freed;
  int expected = 0;
  for (const Frame& frame : frames) {
    SCOPED_TRACE(testing::Message() << frame.raceSeconds << " s, " << frame.resizes << " resizes");
    freed.afterFrame(frame.raceSeconds, frame.resizes);
    expected += frame.handsBack ? 1 : 0;
    EXPECT_EQ(freed.handBacks, expected);
  }
}

TEST(FreedMemory, AHandBackLeavesWhatWasFreedNoLongerResident) {
#ifdef HQ_SANITIZED
  GTEST_SKIP() << "the sanitizers' allocator keeps its own books";
#endif
  mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);  // the game's own settings
  mallopt(M_TOP_PAD, 64 * 1024 * 1024);
  constexpr int kMb = 48;
  FreedMemory freed;

  leaveFreedButResident(kMb);
  const long before = residentKb();
  freed.afterFrame(1.0f, 0);
  EXPECT_GT(residentKb(), before - 1024 * kMb / 2) << "handed back during the race's first seconds";
  freed.afterFrame(FreedMemory::kFirstSeconds, 0);
  EXPECT_LT(residentKb(), before - 1024 * kMb / 2) << "still resident after the hand-back";
}

}  // namespace
