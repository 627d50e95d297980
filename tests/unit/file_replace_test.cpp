// Guards the safe replacement of a player file against: a new file that does not get the mode the umask
// gives any new file; a file that cannot be saved at all when no file can be made beside it, though it
// could be rewritten in place (shown with a name so long that no longer name fits beside it, which holds
// even for root); a record link that is replaced instead of followed, or a link planted at the ghost's
// name that is written through; and failures without their cause.
#include "game/file_replace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

class ScratchFolder {
 public:
  ScratchFolder() {
    char name[] = "/tmp/hq-replace-XXXXXX";
    path_ = mkdtemp(name);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

size_t entryCount(const fs::path& folder) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

struct stat identity(const fs::path& path) {
  struct stat info {};
  lstat(path.c_str(), &info);
  return info;
}

TEST(FileReplaceTest, ANewFileGetsTheModeTheUmaskGives) {
  ScratchFolder folder;
  const mode_t mask = umask(027);
  std::string error;
  const bool replaced =
      replaceFileContents((folder.path() / "ghost.bin").string(), std::string("\0\1\2", 3), error);
  umask(mask);
  ASSERT_TRUE(replaced) << error;
  EXPECT_EQ(contents(folder.path() / "ghost.bin"), std::string("\0\1\2", 3));
  EXPECT_EQ(identity(folder.path() / "ghost.bin").st_mode & 07777, 0640u);
  EXPECT_EQ(entryCount(folder.path()), 1u);
}

TEST(FileReplaceTest, AFileWithNoRoomForANameBesideItIsRewrittenInPlace) {
  ScratchFolder folder;
  const fs::path longest = folder.path() / std::string(255, 'r');  // NAME_MAX: no longer name fits
  std::ofstream(longest, std::ios::binary) << "a much longer old text";
  const ino_t inode = identity(longest).st_ino;
  std::string error;
  ASSERT_TRUE(replaceFileContents(longest.string(), "new", error)) << error;
  EXPECT_EQ(contents(longest), "new") << "the old tail is cut off";
  EXPECT_EQ(identity(longest).st_ino, inode);
  EXPECT_EQ(entryCount(folder.path()), 1u);
}

TEST(FileReplaceTest, ALinkIsFollowedAndStaysALink) {
  ScratchFolder folder;
  fs::create_directory(folder.path() / "real");
  const fs::path target = folder.path() / "real" / "record.txt";
  std::ofstream(target) << "old";
  fs::create_symlink(target, folder.path() / "record.txt");
  std::string error;
  ASSERT_TRUE(replaceFileContents((folder.path() / "record.txt").string(), "new", error)) << error;
  EXPECT_TRUE(fs::is_symlink(folder.path() / "record.txt"));
  EXPECT_EQ(contents(target), "new");
  EXPECT_EQ(entryCount(folder.path() / "real"), 1u) << "the file beside it went into the target's folder";
}

// The ghost file is the game's alone: a link planted at its name, to a file or to nothing, is replaced by
// the new file, and what it named is never written.
TEST(FileReplaceTest, ALinkAtTheNameOfAFileOfOurOwnIsReplacedNotFollowed) {
  for (const bool dangling : {false, true}) {
    ScratchFolder folder;
    const fs::path victim = folder.path() / "victim.txt";
    if (!dangling) std::ofstream(victim) << "keep";
    fs::create_symlink(victim, folder.path() / "ghost.run");
    std::string error;
    ASSERT_TRUE(
        replaceFileContents((folder.path() / "ghost.run").string(), "new", error, LinkAtName::replace))
        << error;
    EXPECT_FALSE(fs::is_symlink(folder.path() / "ghost.run")) << "dangling " << dangling;
    EXPECT_EQ(contents(folder.path() / "ghost.run"), "new");
    EXPECT_EQ(fs::exists(victim), !dangling) << "dangling " << dangling;
    if (!dangling) {
      EXPECT_EQ(contents(victim), "keep");
    }
  }
}

TEST(FileReplaceTest, FailuresNameTheirCause) {
  struct Case {
    const char* name;
    const char* path;  // inside the scratch folder, which holds a folder "sub" and a FIFO "pipe"
    const char* cause;
  };
  const Case cases[] = {
      {"missing folder", "gone/file", "No such file or directory"},
      {"a folder", "sub", "Is a directory"},
      {"a FIFO", "pipe", "not a regular file"},
      {"below a file", "sub/file/below", "Not a directory"},
  };
  ScratchFolder folder;
  fs::create_directory(folder.path() / "sub");
  std::ofstream(folder.path() / "sub" / "file") << "x";
  mkfifo((folder.path() / "pipe").c_str(), 0644);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(replaceFileContents((folder.path() / c.path).string(), "new", error));
    EXPECT_EQ(error, c.cause);
  }
  EXPECT_EQ(entryCount(folder.path()), 2u);
  EXPECT_EQ(entryCount(folder.path() / "sub"), 1u);
}

}  // namespace
