/*
 * Makes a course's files from its seed, or reuses the stored ones while they match the sizes and
 * checksums in their list. prepare builds the layout, has isWhole check the folder, and writes the
 * files if that fails. When writing under root fails it tries once more in a temporary folder,
 * which lasts until the next prepare or the end of the store. listLine writes what isWhole parses,
 * so the two must change together.
 */
#include "game/course_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "assets/course_generator.h"
#include "assets/course_geometry.h"
#include "game/file_replace.h"
#include "game/ghost_file.h"
#include "game/lap_progress.h"

namespace {

// isWhole compares this line exactly, so after a change to it a stored course no longer passes and
// is made again.
constexpr const char* kListHeader = "harrowquill course files 1";
constexpr const char* kEmptyRecord = "0:0:0";
// Far more than any course file; reading stops there, so a planted device or huge file costs nothing.
constexpr size_t kLargestFile = 64u * 1024u * 1024u;

std::string systemError(int code) {
  return std::strerror(code);
}

// The whole of a regular file, never through a link and never waiting on a FIFO.
bool readPlainFile(const std::string& path, std::string& contents, std::string& reason) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    reason = path + ": " + systemError(errno);
    return false;
  }
  struct stat info {};
  // Checked on the open descriptor, not the path, so the file examined is the one read.
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || static_cast<size_t>(info.st_size) > kLargestFile) {
    close(fd);
    reason = path + ": not a course file";
    return false;
  }
  contents.assign(static_cast<size_t>(info.st_size), '\0');
  size_t done = 0;
  while (done < contents.size()) {
    const ssize_t got = read(fd, &contents[done], contents.size() - done);
    if (got < 0 && errno == EINTR) continue;
    // The file ended before the size taken above, or the read failed; the length test below
    // rejects both.
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  close(fd);
  if (done != contents.size()) {
    reason = path + ": cut short while reading";
    return false;
  }
  return true;
}

std::string listLine(const CourseFile& file) {
  char line[160];
  // Twelve bytes named a.obj with checksum beef give "0000beef 12 a.obj". isWhole can read back
  // only names of up to 63 characters, without spaces or slashes.
  std::snprintf(line, sizeof line, "%08x %zu %s\n", crc32Of(file.contents.data(), file.contents.size()),
                file.contents.size(), file.name.c_str());
  return line;
}

// A real folder at path (a link planted there is taken away first), writable or not.
bool makeFolder(const std::string& path, std::string& error) {
  struct stat info {};
  if (lstat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return true;
    if (!S_ISLNK(info.st_mode)) {
      error = path + " is not a folder";
      return false;
    }
    if (unlink(path.c_str()) != 0) {
      error = systemError(errno);
      return false;
    }
  }
  if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
    error = systemError(errno);
    return false;
  }
  return true;
}

// The courses folder may be a link the installer or the player made: it is followed.
bool makeRoot(const std::string& path, std::string& error) {
  struct stat info {};
  if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return true;
  // mkdir makes one level only: with a missing parent it fails, and prepare turns to a temporary
  // folder.
  if (mkdir(path.c_str(), 0777) != 0) {
    error = systemError(errno);
    return false;
  }
  return true;
}

// Every model and the driver's line, each replaced whole; the list last, so that a course cut short by a
// crash or a full disk has no list that vouches for it.
bool writeCourse(const std::string& folder, const std::vector<CourseFile>& files, std::string& error) {
  std::string list = std::string(kListHeader) + "\n";
  for (const CourseFile& file : files) {
    if (!replaceFileContents(folder + file.name, file.contents, error, LinkAtName::replace)) return false;
    list += listLine(file);
  }
  if (!replaceFileContents(folder + kCourseListName, list, error, LinkAtName::replace)) return false;
  // A new course has no record yet: the race compares with an empty one.
  struct stat info {};
  // An existing record stays, so a course made again after damage keeps it.
  if (lstat((folder + "record.txt").c_str(), &info) != 0 &&
      !replaceFileContents(folder + "record.txt", kEmptyRecord, error, LinkAtName::replace))
    return false;
  return true;
}

std::string temporaryFolder(std::string& error) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/harrowquill-course-XXXXXX";
  // mkdtemp fills in the X's in place and creates the folder, open to its owner alone.
  if (!mkdtemp(&pattern[0])) {
    error = systemError(errno);
    return "";
  }
  return pattern + "/";
}

}  // namespace

std::string CourseStore::folderOf(uint32_t seed) const {
  return root + std::to_string(seed) + "/";
}

bool CourseStore::isWhole(const std::string& folder, std::string& reason) {
  std::string list;
  if (!readPlainFile(folder + kCourseListName, list, reason)) return false;
  std::istringstream lines(list);
  std::string header;
  std::getline(lines, header);
  if (header != kListHeader) {
    reason = folder + kCourseListName + ": not a course list";
    return false;
  }
  // Catches a list cut off at a line end: sixteen good entries pass every check in the loop but
  // fall short of 8 x 2 + 1 = 17.
  int count = 0;
  std::string line;
  while (std::getline(lines, line)) {
    unsigned checksum = 0;
    size_t size = 0;
    char name[64] = {};
    // An empty line counts as damage too. A slash is refused so that an entry cannot name a file
    // in another folder.
    if (std::sscanf(line.c_str(), "%8x %zu %63s", &checksum, &size, name) != 3 || std::strchr(name, '/')) {
      reason = folder + kCourseListName + ": damaged";
      return false;
    }
    std::string contents;
    if (!readPlainFile(folder + name, contents, reason)) return false;
    if (contents.size() != size || crc32Of(contents.data(), contents.size()) != checksum) {
      reason = folder + name + ": changed";
      return false;
    }
    ++count;
  }
  // Eight models with their materials and the driver's line.
  if (count != 17) {
    reason = folder + kCourseListName + ": incomplete";
    return false;
  }
  return true;
}

// Resetting both fields makes a second call harmless, so prepare and the destructor can each call
// it. Paths copied from a temporary folder are dead afterwards, so the store has to outlive the
// race.
void CourseStore::removeTemporary() {
  if (!temporary || folder.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  temporary = false;
  folder.clear();
}

bool CourseStore::prepare(uint32_t seed) {
  // Comes before folder is overwritten below, or the old temporary path would be lost and its
  // files left behind.
  removeTemporary();
  auto begin = std::chrono::steady_clock::now();
  CourseLayout layout(generateCoursePlan(seed));
  length = layout.length();
  centreLine = centreLineOf(layout);
  folder = folderOf(seed);
  temporary = false;
  made = false;
  std::string reason;
  struct stat info {};
  // The final slash is cut off because with it lstat would follow a link and report the folder
  // behind it.
  bool realFolder = lstat(folder.substr(0, folder.size() - 1).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  if (realFolder && isWhole(folder, reason)) {
    makingSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    return true;
  }
  std::vector<CourseFile> files = makeCourseFiles(layout);
  made = true;
  std::string error;
  bool kept = makeRoot(root.substr(0, root.size() - 1), error) &&
              makeFolder(folder.substr(0, folder.size() - 1), error) && writeCourse(folder, files, error);
  if (!kept) {
    // The second attempt reuses error, and the message needs the first cause.
    std::string keptError = error;
    folder = temporaryFolder(error);
    // Set before writing, so that removeTemporary also clears away a course that was only partly
    // written.
    temporary = true;
    if (folder.empty() || !writeCourse(folder, files, error)) {
      std::printf("Course %u could not be made (%s): racing the shipped course\n", seed, error.c_str());
      return false;
    }
    std::printf("Course %u could not be kept in %s (%s): racing it from %s\n", seed, folderOf(seed).c_str(),
                keptError.c_str(), folder.c_str());
  }
  makingSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  return true;
}
