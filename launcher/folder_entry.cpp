/*
 * Creates and inspects entries relative to an open folder descriptor, so a folder renamed or
 * swapped along the path cannot redirect the work. New files and replacement links are first built
 * under a random temporary name in the same folder, then given their final name in one step by a
 * hard link or a rename. Failures travel through errno, which is saved before any cleanup call can
 * overwrite it.
 */
#include "folder_entry.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace {

// A fresh random name is as good as certain to be free; a few tries cover bad luck.
constexpr int kNameAttempts = 16;

std::string temporaryName(const std::string& name) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[12] = {};
  if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    // Without the kernel's randomness the exclusive creation still refuses a planted name.
    const unsigned long mix = static_cast<unsigned long>(getpid()) * 2654435761ul;
    std::memcpy(bytes, &mix, sizeof mix);
  }
  std::string suffix;
  // The divisor is 36, leaving out the array's closing NUL: byte 200 gives 200 % 36 = 20, the
  // letter 'u'.
  for (unsigned char byte : bytes) suffix += kLetters[byte % (sizeof kLetters - 1)];
  return "." + name + ".new-" + suffix;
}

// A write may take only part of the data, so done advances by what was accepted and the rest is
// sent again. Empty contents succeed without a write.
bool writeAll(int fd, const std::string& contents) {
  size_t done = 0;
  while (done < contents.size()) {
    const ssize_t wrote = write(fd, contents.data() + done, contents.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<size_t>(wrote);
  }
  return true;
}

}  // namespace

bool lookAt(int folder, const std::string& name, EntryKind& kind, std::string& error) {
  struct stat entry {};
  if (fstatat(folder, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
    // A missing entry is an answer, not a failure; other errors leave kind unset.
    if (errno != ENOENT) {
      error = std::strerror(errno);
      return false;
    }
    kind = EntryKind::missing;
  } else if (S_ISLNK(entry.st_mode)) {
    kind = EntryKind::link;
  } else if (S_ISDIR(entry.st_mode)) {
    kind = EntryKind::folder;
  } else if (S_ISREG(entry.st_mode)) {
    kind = EntryKind::file;
  } else {
    kind = EntryKind::other;
  }
  return true;
}

std::string linkTarget(int folder, const std::string& name) {
  char buffer[PATH_MAX];
  const ssize_t length = readlinkat(folder, name.c_str(), buffer, sizeof buffer);
  // readlinkat cuts a long target silently and adds no NUL, so a completely filled buffer counts
  // as unreadable.
  if (length < 0 || static_cast<size_t>(length) >= sizeof buffer) return "";
  return std::string(buffer, static_cast<size_t>(length));
}

int openFolderAt(int folder, const std::string& name) {
  // EEXIST says nothing about what stands there; the open below decides that.
  if (mkdirat(folder, name.c_str(), 0755) != 0 && errno != EEXIST) return -1;
  return openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool createFileOnce(int folder, const std::string& name, const std::string& contents, std::string& error) {
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
    temporary = temporaryName(name);
    fd = openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    // Only a taken name is worth another try; a full disk or missing permission would fail again.
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  // The data is flushed before the name appears, so a crash cannot publish a name whose contents
  // never reached the disk.
  bool written = writeAll(fd, contents) && fsync(fd) == 0;
  int cause = errno;
  if (close(fd) != 0 && written) {
    written = false;
    cause = errno;
  }
  // A hard link publishes the whole file and, unlike a rename, never replaces one that appeared meanwhile.
  if (written && linkat(folder, temporary.c_str(), folder, name.c_str(), 0) != 0 && errno != EEXIST) {
    written = false;
    cause = errno;
  }
  // On success this drops only the second name; the file lives on under the first.
  unlinkat(folder, temporary.c_str(), 0);
  if (!written) error = std::strerror(cause);
  return written;
}

bool placeLink(int folder, const std::string& name, const std::string& target, std::string& error) {
  if (symlinkat(target.c_str(), folder, name.c_str()) == 0) return true;
  if (errno != EEXIST) {
    error = std::strerror(errno);
    return false;
  }
  // The rename swaps the old link for the new one; nothing it named is touched.
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string temporary = temporaryName(name);
    if (symlinkat(target.c_str(), folder, temporary.c_str()) != 0) {
      if (errno == EEXIST) continue;
      break;
    }
    // The temporary link must be in the same folder, since a rename cannot cross file systems.
    if (renameat(folder, temporary.c_str(), folder, name.c_str()) == 0) return true;
    const int cause = errno;
    unlinkat(folder, temporary.c_str(), 0);
    errno = cause;
    break;
  }
  error = std::strerror(errno);
  return false;
}
