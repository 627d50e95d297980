// Guards the safe replacement of a player file against: a new file that does not get the mode the umask
// gives any new file; a file that cannot be saved at all when no file can be made beside it, though it
// could be rewritten in place (shown with a name so long that no longer name fits beside it, which holds
// even for root); a record link that is replaced instead of followed, or a link planted at the ghost's
// name that is written through; and failures without their cause. Through the calls the writer makes (see
// below): a temporary file that follows a link planted at its name, and a rename that a crash can undo or
// tear (the new contents not on disk before it, the folder not synced after it).
#include "game/file_replace.h"

#include <gtest/gtest.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// This program is linked with --wrap=getrandom,--wrap=fsync,--wrap=rename (tests/CMakeLists.txt): every
// such call the writer makes comes here first, so the game library needs no switch for its tests. A test
// can fix the random bytes of the temporary's name, so that it knows the name in advance and plants a
// link there, and can log the order of syncs and renames by the inodes they touch.
namespace file_calls {

struct Call {
  enum Kind { kSync, kRename } kind;
  ino_t inode;
  std::string from;  // a rename's source
};

int fixedNames = 0;                 // the next this many name suffixes are the same fixed one
std::vector<Call>* seen = nullptr;  // where the calls are logged, when set

// Logs the calls, and fixes the first `fixed` names, while it lives.
struct Watch {
  explicit Watch(int fixed = 0) {
    fixedNames = fixed;
    seen = &calls;
  }
  ~Watch() {
    fixedNames = 0;
    seen = nullptr;
  }
  // Where the first call of this kind on this inode stands in the log; -1 when there is none.
  int first(Call::Kind kind, ino_t inode) const {
    for (size_t i = 0; i < calls.size(); ++i)
      if (calls[i].kind == kind && calls[i].inode == inode) return static_cast<int>(i);
    return -1;
  }

  std::vector<Call> calls;
};

ino_t inodeOf(const char* path) {
  struct stat info {};
  return lstat(path, &info) == 0 ? info.st_ino : 0;
}

}  // namespace file_calls

extern "C" {
ssize_t __real_getrandom(void* buffer, size_t length, unsigned flags);
int __real_fsync(int fd);
int __real_rename(const char* from, const char* to);

ssize_t __wrap_getrandom(void* buffer, size_t length, unsigned flags) {
  if (file_calls::fixedNames == 0) return __real_getrandom(buffer, length, flags);
  --file_calls::fixedNames;
  std::memset(buffer, 0, length);
  return static_cast<ssize_t>(length);
}

int __wrap_fsync(int fd) {
  struct stat info {};
  if (file_calls::seen && fstat(fd, &info) == 0)
    file_calls::seen->push_back({file_calls::Call::kSync, info.st_ino, ""});
  return __real_fsync(fd);
}

int __wrap_rename(const char* from, const char* to) {
  if (file_calls::seen)
    file_calls::seen->push_back({file_calls::Call::kRename, file_calls::inodeOf(from), from});
  return __real_rename(from, to);
}
}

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

// A link planted where the temporary file will be made, to a file or to nothing, is never written
// through: the replacement goes to a name of its own, and what the link names keeps its contents or stays
// missing. The planted name is learnt from a first replacement under the same fixed random bytes.
TEST(FileReplaceTest, ALinkPlantedAtTheTemporaryNameIsNotFollowed) {
  for (const bool dangling : {false, true}) {
    SCOPED_TRACE(dangling ? "a link to nothing" : "a link to a file");
    ScratchFolder folder;
    const fs::path record = folder.path() / "record.txt";
    std::ofstream(record) << "old";
    std::string error;
    fs::path temporary;
    {
      file_calls::Watch watch(1);
      ASSERT_TRUE(replaceFileContents(record.string(), "first", error)) << error;
      for (const file_calls::Call& call : watch.calls)
        if (call.kind == file_calls::Call::kRename) temporary = call.from;
    }
    ASSERT_FALSE(temporary.empty()) << "replaced by a rename";

    fs::create_directory(folder.path() / "elsewhere");
    const fs::path victim = folder.path() / "elsewhere" / "victim.txt";
    if (!dangling) std::ofstream(victim) << "keep";
    fs::create_symlink(victim, temporary);
    {
      file_calls::Watch watch(1);
      ASSERT_TRUE(replaceFileContents(record.string(), "second", error)) << error;
      EXPECT_EQ(file_calls::fixedNames, 0) << "the planted name was tried first";
    }
    EXPECT_FALSE(fs::is_symlink(record));
    EXPECT_EQ(contents(record), "second");
    EXPECT_EQ(fs::exists(victim), !dangling);
    if (!dangling) {
      EXPECT_EQ(contents(victim), "keep");
    }
  }
}

// What survives a crash: the new file is synced before it is renamed over the old name, and the folder
// after, so that the rename itself is on disk; a file rewritten in place is synced too.
TEST(FileReplaceTest, TheNewContentsReachTheDiskBeforeTheRenameAndTheRenameAfter) {
  struct Case {
    const char* name;
    std::string file;  // inside the scratch folder
    bool exists;
    bool renamed;
  };
  const Case cases[] = {
      {"a new file", "record.txt", false, true},
      {"an existing file", "record.txt", true, true},
      {"no room for a name beside it", std::string(255, 'r'), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    const fs::path path = folder.path() / c.file;
    if (c.exists) std::ofstream(path) << "old";
    file_calls::Watch watch;
    std::string error;
    ASSERT_TRUE(replaceFileContents(path.string(), "new", error)) << error;
    const ino_t file = identity(path).st_ino;
    const int synced = watch.first(file_calls::Call::kSync, file);
    EXPECT_GE(synced, 0) << "the file itself is synced";
    if (!c.renamed) continue;
    const int renamed = watch.first(file_calls::Call::kRename, file);
    ASSERT_GE(renamed, 0);
    EXPECT_LT(synced, renamed) << "synced before the rename";
    const int folderSynced = watch.first(file_calls::Call::kSync, identity(folder.path()).st_ino);
    EXPECT_GT(folderSynced, renamed) << "the folder synced after it";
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
