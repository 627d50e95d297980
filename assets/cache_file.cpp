#include "assets/cache_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/file_writing.h"

namespace {

constexpr uint64_t kChecksumPrime = 1099511628211ull;  // FNV-1a's prime
// The largest file the game writes is a few MB (the sky's compressed image); anything far larger was not
// written by it, and reading it whole could take more memory than the machine has.
constexpr off_t kMaxFileBytes = 256 << 20;

std::string withoutTrailingSlash(const std::string& folder) {
  std::string path = folder;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path.empty() ? "." : path;
}

// The folder itself, never a link planted at its name.
int openFolder(const std::string& folder) {
  return open(withoutTrailingSlash(folder).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The whole of an ordinary file with one name; a link, a device or a shared file reads as nothing.
bool readPlainFile(int folder, const std::string& name, std::vector<unsigned char>& bytes) {
  const int fd = openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat facts {};
  bool ok = fstat(fd, &facts) == 0 && S_ISREG(facts.st_mode) && facts.st_nlink == 1 &&
            facts.st_size <= kMaxFileBytes;
  if (ok) {
    bytes.resize(static_cast<size_t>(facts.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      done += static_cast<size_t>(got);
    }
    ok = done == bytes.size();
  }
  close(fd);
  return ok;
}

// A name nobody can guess beforehand, created exclusively: a link planted there is never followed.
int createTemporary(int folder, const std::string& name, std::string& temporary) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    temporary = name + ".new-" + unguessableSuffix(attempt);
    const int fd =
        openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

uint64_t cacheChecksum(const unsigned char* data, size_t size, uint64_t sum) {
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t word = 0;
    std::memcpy(&word, data + i, 8);
    sum = (sum ^ word) * kChecksumPrime;
  }
  for (; i < size; ++i) sum = (sum ^ data[i]) * kChecksumPrime;
  return sum;
}

namespace {

// Takes the closing checksum off `bytes`; false when it does not match what comes before it.
bool stripChecksum(std::vector<unsigned char>& bytes) {
  uint64_t storedSum = 0;
  if (bytes.size() < sizeof storedSum) return false;
  std::memcpy(&storedSum, bytes.data() + bytes.size() - sizeof storedSum, sizeof storedSum);
  bytes.resize(bytes.size() - sizeof storedSum);
  return cacheChecksum(bytes.data(), bytes.size()) == storedSum;
}

}  // namespace

bool readCacheFile(const std::string& folder, const std::string& name, std::vector<unsigned char>& body) {
  body.clear();
  const int dir = openFolder(folder);
  if (dir < 0) return false;
  std::vector<unsigned char> bytes;
  const bool whole = readPlainFile(dir, name, bytes) && stripChecksum(bytes);
  // Used now: its time keeps it from the sweep of unused files. In a read-only folder the time stays
  // old, which does no harm, since nothing can be removed from there either.
  if (whole) utimensat(dir, name.c_str(), nullptr, AT_SYMLINK_NOFOLLOW);
  close(dir);
  if (whole) body.swap(bytes);
  return whole;
}

bool writeCacheFile(const std::string& folder, const std::string& name, std::vector<unsigned char> body) {
  const uint64_t sum = cacheChecksum(body.data(), body.size());
  const auto* sumBytes = reinterpret_cast<const unsigned char*>(&sum);
  body.insert(body.end(), sumBytes, sumBytes + sizeof sum);

  mkdir(withoutTrailingSlash(folder).c_str(), 0755);  // most starts find it there already
  const int dir = openFolder(folder);
  if (dir < 0) return false;
  std::string temporary;
  const int fd = createTemporary(dir, name, temporary);
  bool ok = fd >= 0 && writeWhole(fd, body.data(), body.size());
  if (fd >= 0 && close(fd) != 0) ok = false;
  // No sync: a file cut short by a crash fails its checksum and is made again.
  if (ok) ok = renameat(dir, temporary.c_str(), dir, name.c_str()) == 0;
  if (!ok && fd >= 0) unlinkat(dir, temporary.c_str(), 0);
  close(dir);
  return ok;
}

int removeUnusedCacheFiles(const std::string& folder, int days) {
  const int dir = openFolder(folder);
  if (dir < 0) return 0;
  DIR* listing = fdopendir(dir);
  if (listing == nullptr) {
    close(dir);
    return 0;
  }
  const time_t usedSince = time(nullptr) - static_cast<time_t>(days) * 24 * 60 * 60;
  int removed = 0;
  while (const dirent* entry = readdir(listing)) {
    struct stat facts {};
    if (fstatat(dir, entry->d_name, &facts, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(facts.st_mode) || facts.st_mtime >= usedSince) continue;
    if (unlinkat(dir, entry->d_name, 0) == 0) ++removed;
  }
  closedir(listing);  // closes dir as well
  return removed;
}
