// Guards the record reader against reading less of the file than "%d:%d:%d" would: white space or digits
// of any length may stand before the third number, and a reader that stops early takes a record that is
// there for none and lets a slower time replace it. (Found by the record fuzzer.)
#include "game/record_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

struct Case {
  const char* name;
  std::string text;
  int minutes, seconds, hundredths;
};

TEST(RecordFileTest, TheWholeFileIsReadAsTheGameReadsIt) {
  const Case cases[] = {
      {"record after 300 spaces", std::string(300, ' ') + "1:5:25", 1, 5, 25},
      {"line ends before the record", std::string(500, '\n') + "2:10:50\n", 2, 10, 50},
      {"hundredths after a 260-digit minute", std::string(260, '2') + ":1:-1", 2147483647, 1, -1},
      {"digits past the int range clamp", "-99999999999:0:7", -2147483647 - 1, 0, 7},
  };
  const std::string path = ::testing::TempDir() + "record_file_test.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(path, std::ios::binary) << c.text;
    RaceTime read;
    ASSERT_TRUE(readRecordFile(path.c_str(), read));
    EXPECT_EQ(read.minutes, c.minutes);
    EXPECT_EQ(read.seconds, c.seconds);
    EXPECT_EQ(read.hundredths, c.hundredths);
  }
  std::remove(path.c_str());
}

// Guards the record reader against taking unbounded time or memory, or waiting for ever: a record.txt
// that is a link to /dev/zero, holds megabytes of blanks, or is a FIFO nobody writes to. Past the read
// limit it may refuse a record it cannot see the end of, but never read a different one.
TEST(RecordFileTest, ReadingIsBoundedAndNeverWaits) {
  enum Kind { kText, kDevZero, kFifo };
  struct Bounded {
    const char* name;
    Kind kind;
    std::string text;
    bool read;
    int minutes, seconds, hundredths;
  };
  const Bounded cases[] = {
      {"link to /dev/zero", kDevZero, "", true, 0, 0, 0},
      {"FIFO without a writer", kFifo, "", true, 0, 0, 0},
      {"a record behind a megabyte of blanks", kText, std::string(1 << 20, ' ') + "1:5:25", false, 0, 0, 0},
      {"a record behind 4000 blanks", kText, std::string(4000, ' ') + "1:5:25", true, 1, 5, 25},
      {"hundredths running past the limit", kText, "1:2:" + std::string(5000, '7'), false, 0, 0, 0},
      {"a record followed by a megabyte of text", kText, "1:5:25 " + std::string(1 << 20, 'x'), true, 1, 5,
       25},
  };
  const std::string path = ::testing::TempDir() + "record_file_bounded.txt";
  for (const Bounded& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(path.c_str());
    if (c.kind == kDevZero)
      ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0);
    else if (c.kind == kFifo)
      ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    else
      std::ofstream(path, std::ios::binary) << c.text;
    RaceTime read{4, 4, 4};
    alarm(20);  // a reader that waits or reads for ever ends the test here
    EXPECT_EQ(readRecordFile(path.c_str(), read), c.read);
    alarm(0);
    if (!c.read) continue;
    EXPECT_EQ(read.minutes, c.minutes);
    EXPECT_EQ(read.seconds, c.seconds);
    EXPECT_EQ(read.hundredths, c.hundredths);
  }
  std::remove(path.c_str());
}

}  // namespace
