// Guards the record file against: a reader that accepts other text than fscanf's "%d:%d:%d" does, or
// overflows on an enormous number; a writer that adds a line end, truncates the old record in place when
// it could replace it whole (so a crash or a full disk mid-write loses it), leaves a second name of it
// with the old time, overrides a file the player made read-only, clears a folder that stands in its way,
// leaves its temporary file behind, or fails without naming the cause.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "game/record_file.h"
#include "support/game_world.h"

using game_world::ScratchTree;

namespace {

std::string contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void write(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

TEST(RecordScanTest, ReadsWhatScanfReads) {
  // Inputs whose numbers fit an int, where sscanf's answer is defined and is the reference.
  const char* const inputs[] = {
      "1:5:25",          "0:0:0",     "2:10:50\n", " \n\t1:2:3", "1: 2: 3",    "1 :2:3",  "1:2 :3",
      "+5:+3:+1",        "-1:-2:-3",  "1:2:3:4",   "1::3",       ":1:2",       "1:2:",    "0x10:1:1",
      "1.5:2:3",         "007:08:09", "1:2:3xyz",  "",           "junk",       "-",       "+:1:2",
      "1:-:2",           "12",        "12:",       "1:2",        "\xff\x01:1", "1\0:2:3", "2147483647:0:0",
      "-2147483648:1:1",
  };
  for (const char* input : inputs) {
    int m = 0, s = 0, c = 0;
    std::sscanf(input, "%d:%d:%d", &m, &s, &c);
    RaceTime parsed = parseRecord(input, std::strlen(input));
    EXPECT_EQ(parsed.minutes, m) << '"' << input << '"';
    EXPECT_EQ(parsed.seconds, s) << '"' << input << '"';
    EXPECT_EQ(parsed.hundredths, c) << '"' << input << '"';
  }
}

TEST(RecordScanTest, OverlongNumbersAreClampedAndStillEndWhereTheDigitsEnd) {
  struct Case {
    const char* text;
    int m, s, c;
  };
  const Case cases[] = {
      {"99999999999:1:2", INT_MAX, 1, 2},
      {"-99999999999:1:2", INT_MIN, 1, 2},
      {"1:2147483648:3", 1, INT_MAX, 3},
      {"1:2:100000000000000000000000000000000000000", 1, 2, INT_MAX},
  };
  for (const Case& c : cases) {
    RaceTime parsed = parseRecord(c.text, std::strlen(c.text));
    EXPECT_EQ(parsed.minutes, c.m) << c.text;
    EXPECT_EQ(parsed.seconds, c.s) << c.text;
    EXPECT_EQ(parsed.hundredths, c.c) << c.text;
    EXPECT_TRUE(std::isfinite(parsed.totalSeconds()));
  }
}

TEST(RecordScanTest, StopsAtTheGivenLengthNotAtTheTextsEnd) {
  const char text[] = "12:34:56";
  RaceTime parsed = parseRecord(text, 4);  // "12:3"
  EXPECT_EQ(parsed.minutes, 12);
  EXPECT_EQ(parsed.seconds, 3);
  EXPECT_EQ(parsed.hundredths, 0);
}

TEST(RecordScanTest, TotalSecondsCountsHundredthsAsFractions) {
  EXPECT_FLOAT_EQ((RaceTime{2, 10, 50}).totalSeconds(), 130.5f);
  EXPECT_FLOAT_EQ((RaceTime{0, 0, 0}).totalSeconds(), 0.0f);
  EXPECT_FLOAT_EQ((RaceTime{-1, 0, 0}).totalSeconds(), -60.0f);
}

TEST(RecordStoreTest, ReadsTheFileAsTheTextReads) {
  ScratchTree tree;
  for (const char* text : {"1:5:25", "2:10:50\n", "junk", "", "7:8"}) {
    write(tree.recordPath(), text);
    RaceTime fromFile{9, 9, 9};
    ASSERT_TRUE(readRecordFile(tree.recordPath().c_str(), fromFile));
    RaceTime parsed = parseRecord(text, std::strlen(text));
    EXPECT_EQ(fromFile.minutes, parsed.minutes) << text;
    EXPECT_EQ(fromFile.seconds, parsed.seconds) << text;
    EXPECT_EQ(fromFile.hundredths, parsed.hundredths) << text;
  }
  RaceTime untouched{4, 5, 6};
  EXPECT_FALSE(readRecordFile((tree.dataFolder() / "absent.txt").c_str(), untouched));
  EXPECT_EQ(untouched.minutes, 4);
}

TEST(RecordStoreTest, WritesThreeNumbersWithoutALineEndAndReadsThemBack) {
  ScratchTree tree;
  std::string error;
  write(tree.recordPath(), "0:0:0");
  ASSERT_TRUE(writeRecordFile(tree.recordPath().c_str(), RaceTime{1, 5, 25}, error)) << error;
  EXPECT_EQ(contents(tree.recordPath()), "1:5:25");
  ASSERT_TRUE(writeRecordFile(tree.recordPath().c_str(), RaceTime{0, 9, 0}, error)) << error;
  EXPECT_EQ(contents(tree.recordPath()), "0:9:0") << "a shorter record leaves nothing of the longer one";
}

TEST(RecordStoreTest, TheOldRecordIsReplacedWholeUnlessItHasOtherNames) {
  // A record with one name is replaced by a new file that took the name, so at no moment was the old one
  // truncated or half written. One with a second name is written in place, so that both names show it.
  ScratchTree tree;
  std::string error;
  write(tree.recordPath(), "2:10:50");
  struct stat before {};
  stat(tree.recordPath().c_str(), &before);
  ASSERT_TRUE(writeRecordFile(tree.recordPath().c_str(), RaceTime{2, 5, 30}, error)) << error;
  struct stat replaced {};
  stat(tree.recordPath().c_str(), &replaced);
  EXPECT_NE(replaced.st_ino, before.st_ino);

  const auto second = tree.dataFolder() / "old-record-link";
  std::filesystem::create_hard_link(tree.recordPath(), second);
  ASSERT_TRUE(writeRecordFile(tree.recordPath().c_str(), RaceTime{2, 0, 1}, error)) << error;
  struct stat inPlace {};
  stat(tree.recordPath().c_str(), &inPlace);
  EXPECT_EQ(inPlace.st_ino, replaced.st_ino);
  EXPECT_EQ(contents(tree.recordPath()), "2:0:1");
  EXPECT_EQ(contents(second), "2:0:1");
}

TEST(RecordStoreTest, TheNewFileKeepsTheOldModeAndALinkKeepsPointingAtIt) {
  ScratchTree tree;
  std::string error;
  const auto real = tree.dataFolder() / "real-record.txt";
  write(real, "3:0:0");
  std::filesystem::permissions(real,
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::filesystem::create_symlink(real, tree.recordPath());
  ASSERT_TRUE(writeRecordFile(tree.recordPath().c_str(), RaceTime{2, 0, 0}, error)) << error;
  EXPECT_TRUE(std::filesystem::is_symlink(tree.recordPath()));
  EXPECT_EQ(contents(real), "2:0:0");
  EXPECT_EQ(std::filesystem::status(real).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(RecordStoreTest, FailuresLeaveTheOldRecordAsItWasAndNameTheCause) {
  struct Case {
    const char* name;
    mode_t mode;  // of the record file
    const char* cause;
  };
  const Case cases[] = {
      {"read-only for everyone", 0444, "Permission denied"},
      {"no permission bits at all", 0000, "Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchTree tree;
    write(tree.recordPath(), "9:0:0");
    chmod(tree.recordPath().c_str(), c.mode);
    std::string error;
    EXPECT_FALSE(writeRecordFile(tree.recordPath().c_str(), RaceTime{1, 0, 0}, error));
    EXPECT_EQ(error, c.cause);
    chmod(tree.recordPath().c_str(), 0644);
    EXPECT_EQ(contents(tree.recordPath()), "9:0:0");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tree.dataFolder()),
                            std::filesystem::directory_iterator()),
              1);
  }
}

TEST(RecordStoreTest, AFolderWithTheRecordsNameIsNotReplaced) {
  ScratchTree tree;
  std::string error;
  std::filesystem::create_directory(tree.recordPath());
  EXPECT_FALSE(writeRecordFile(tree.recordPath().c_str(), RaceTime{1, 0, 0}, error));
  EXPECT_EQ(error, "Is a directory");
  EXPECT_TRUE(std::filesystem::is_directory(tree.recordPath()));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tree.dataFolder()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(RecordStoreTest, AMissingFolderFailsQuietly) {
  ScratchTree tree;
  std::string error;
  const auto path = tree.dataFolder() / "gone" / "record.txt";
  EXPECT_FALSE(writeRecordFile(path.c_str(), RaceTime{1, 0, 0}, error));
  EXPECT_EQ(error, "No such file or directory");
  EXPECT_FALSE(std::filesystem::exists(path.parent_path()));
}

}  // namespace
