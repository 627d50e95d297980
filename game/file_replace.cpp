#include "game/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/file_writing.h"

namespace {

// Another file under a fresh random name is as good as certain to be free; a few tries cover bad luck.
constexpr int kNameAttempts = 16;

enum class Outcome { kDone, kFailed, kNoFileBeside };

std::string systemError(int code) {
  return std::strerror(code);
}

// The file a link names; the path itself when nothing exists there yet.
bool resolve(const std::string& path, std::string& resolved, std::string& error) {
  char buffer[PATH_MAX];
  if (realpath(path.c_str(), buffer)) {
    resolved = buffer;
    return true;
  }
  if (errno != ENOENT) {
    error = systemError(errno);
    return false;
  }
  resolved = path;
  return true;
}

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

int createBeside(const std::string& target, std::string& temporary) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    temporary = target + ".new-" + unguessableSuffix(attempt);
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// The new file takes the old one's owner and mode, so that nothing about it changes but its contents.
bool carryIdentity(int fd, const struct stat& old) {
  struct stat fresh {};
  if (fstat(fd, &fresh) != 0) return false;
  if ((fresh.st_uid != old.st_uid || fresh.st_gid != old.st_gid) && fchown(fd, old.st_uid, old.st_gid) != 0)
    return false;
  return fchmod(fd, old.st_mode & 07777) == 0;
}

// Makes the rename itself survive a crash.
void syncFolder(const std::string& target) {
  const int fd = open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

Outcome writeBeside(const std::string& target, const struct stat* old, const std::string& contents,
                    std::string& error) {
  std::string temporary;
  const int fd = createBeside(target, temporary);
  if (fd < 0) {
    error = systemError(errno);
    return Outcome::kNoFileBeside;
  }
  if (old && !carryIdentity(fd, *old)) {
    error = systemError(errno);
    close(fd);
    unlink(temporary.c_str());
    return Outcome::kNoFileBeside;
  }
  // On disk before the rename, so that a crash leaves either the old contents or the new.
  bool written = writeWhole(fd, contents.data(), contents.size()) && fsync(fd) == 0;
  int cause = errno;
  if (close(fd) != 0 && written) {
    written = false;
    cause = errno;
  }
  if (written && rename(temporary.c_str(), target.c_str()) == 0) {
    syncFolder(target);
    return Outcome::kDone;
  }
  if (written) cause = errno;
  unlink(temporary.c_str());
  error = systemError(cause);
  return Outcome::kFailed;
}

// The whole contents in one write from the start, then the old tail cut off: the file keeps its identity
// and every name it has.
bool writeInPlace(const std::string& target, const struct stat& old, const std::string& contents,
                  std::string& error) {
  const int fd = open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = systemError(errno);
    return false;
  }
  struct stat opened {};
  bool sameFile = fstat(fd, &opened) == 0 && opened.st_dev == old.st_dev && opened.st_ino == old.st_ino;
  bool written = sameFile && writeWhole(fd, contents.data(), contents.size()) &&
                 ftruncate(fd, static_cast<off_t>(contents.size())) == 0 && fsync(fd) == 0;
  int cause = errno;
  if (close(fd) != 0 && written) {
    written = false;
    cause = errno;
  }
  if (!sameFile)
    error = "another file took its place";
  else if (!written)
    error = systemError(cause);
  return written;
}

// Only an ordinary file that somebody may write to, and this process too, is ever changed.
bool mayChange(const std::string& target, const struct stat& old, std::string& error) {
  if (S_ISDIR(old.st_mode)) {
    error = systemError(EISDIR);
    return false;
  }
  if (!S_ISREG(old.st_mode)) {
    error = "not a regular file";
    return false;
  }
  if ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    error = systemError(EACCES);
    return false;
  }
  if (access(target.c_str(), W_OK) != 0) {
    error = systemError(errno);
    return false;
  }
  return true;
}

}  // namespace

bool replaceFileContents(const std::string& path, const std::string& contents, std::string& error,
                         LinkAtName link) {
  std::string target = path;
  if (link == LinkAtName::follow && !resolve(path, target, error)) return false;
  struct stat old {};
  const bool exists = lstat(target.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) {
    error = systemError(errno);
    return false;
  }
  // The rename replaces the link itself and leaves what it names alone.
  if (!exists || (link == LinkAtName::replace && S_ISLNK(old.st_mode)))
    return writeBeside(target, nullptr, contents, error) == Outcome::kDone;
  if (!mayChange(target, old, error)) return false;
  if (old.st_nlink == 1) {
    const Outcome outcome = writeBeside(target, &old, contents, error);
    if (outcome != Outcome::kNoFileBeside) return outcome == Outcome::kDone;
  }
  return writeInPlace(target, old, contents, error);
}
