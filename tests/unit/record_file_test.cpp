// Guards the record reader against reading less of the file than "%d:%d:%d" would: white space or digits
// of any length may stand before the third number, and a reader that stops early takes a record that is
// there for none and lets a slower time replace it. (Found by the record fuzzer.)
#include "game/record_file.h"

#include <gtest/gtest.h>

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

}  // namespace
