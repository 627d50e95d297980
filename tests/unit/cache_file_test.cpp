// Guards the sweep of unused cache files: only ordinary files that no start has read or written for the
// given days go (images and shaders the game no longer has, writes cut short); newer files, links, their
// targets, folders, and a cache folder that is itself a link stay. A read marks a whole file used, so that
// a file the game still reads is never swept, and a damaged one is not kept alive by its failed reads.
#include "assets/cache_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kDays = 60;

class CacheFileTest : public testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("hq-cache-file-" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(folder());
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path folder() const { return root_ / "cache"; }
  std::string folderName() const { return folder().string() + "/"; }

  static void write(const fs::path& path, const std::string& text = "bytes") { std::ofstream(path) << text; }

  // Sets the file's (or link's) modification time that many days back.
  static void ageBy(const fs::path& path, double days) {
    const auto age =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(days * 86400));
    const auto when = std::chrono::system_clock::now() - age;
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch()).count();
    const timespec times[2] = {{ns / 1000000000, ns % 1000000000}, {ns / 1000000000, ns % 1000000000}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
  }

  fs::path root_;
};

TEST_F(CacheFileTest, OnlyOrdinaryFilesUnusedForTheDaysGo) {
  struct Case {
    const char* name;
    double ageDays;
    bool removed;
  };
  const Case cases[] = {
      {"fresh.program", 0, false},
      {"within-the-days.program", kDays - 1, false},
      {"unused.program", kDays + 1, true},
      {"unused-image.jpg.dxt", kDays + 1, true},
      {"sky.jpg.dxt.new-abcdef", kDays + 5, true},  // a write cut short long ago
  };
  for (const Case& c : cases) {
    write(folder() / c.name);
    ageBy(folder() / c.name, c.ageDays);
  }
  // An old link, its old target outside the folder, and an old folder inside it.
  write(root_ / "victim");
  ageBy(root_ / "victim", kDays + 10);
  fs::create_symlink(root_ / "victim", folder() / "planted.program");
  ageBy(folder() / "planted.program", kDays + 10);
  fs::create_directory(folder() / "old-folder");
  ageBy(folder() / "old-folder", kDays + 10);

  EXPECT_EQ(removeUnusedCacheFiles(folderName(), kDays), 3);
  for (const Case& c : cases) EXPECT_EQ(fs::exists(folder() / c.name), !c.removed) << c.name;
  EXPECT_TRUE(fs::is_symlink(folder() / "planted.program"));
  EXPECT_TRUE(fs::exists(root_ / "victim"));
  EXPECT_TRUE(fs::is_directory(folder() / "old-folder"));
}

TEST_F(CacheFileTest, AFolderThatIsALinkIsLeftAlone) {
  const fs::path elsewhere = root_ / "elsewhere";
  fs::create_directory(elsewhere);
  write(elsewhere / "unused.program");
  ageBy(elsewhere / "unused.program", kDays + 1);
  fs::create_directory_symlink(elsewhere, root_ / "linked");
  EXPECT_EQ(removeUnusedCacheFiles((root_ / "linked").string() + "/", kDays), 0);
  EXPECT_TRUE(fs::exists(elsewhere / "unused.program"));
  EXPECT_EQ(removeUnusedCacheFiles((root_ / "missing").string() + "/", kDays), 0);
}

TEST_F(CacheFileTest, AWholeFileReadIsKeptAndADamagedOneIsNot) {
  ASSERT_TRUE(writeCacheFile(folderName(), "read.program", {1, 2, 3, 4, 5, 6, 7, 8, 9}));
  ASSERT_TRUE(writeCacheFile(folderName(), "damaged.program", {1, 2, 3, 4, 5, 6, 7, 8, 9}));
  {
    std::fstream damage(folder() / "damaged.program", std::ios::in | std::ios::out | std::ios::binary);
    damage.seekp(2);
    damage.put('\x7f');
  }
  for (const char* name : {"read.program", "damaged.program"}) ageBy(folder() / name, kDays + 1);
  std::vector<unsigned char> body;
  EXPECT_TRUE(readCacheFile(folderName(), "read.program", body));
  EXPECT_FALSE(readCacheFile(folderName(), "damaged.program", body));
  EXPECT_EQ(removeUnusedCacheFiles(folderName(), kDays), 1);
  EXPECT_TRUE(fs::exists(folder() / "read.program"));
  EXPECT_FALSE(fs::exists(folder() / "damaged.program"));
}

}  // namespace
