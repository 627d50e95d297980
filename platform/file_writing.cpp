/*
 * Makes random names for temporary files and writes buffers out in full; neither function keeps
 * state between calls.
 */
#include "platform/file_writing.h"

#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace {

constexpr int kSuffixLength = 12;

}  // namespace

std::string unguessableSuffix(int attempt) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[kSuffixLength];
  if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // The attempt number changes the starting value, so retries differ even if the clock reads the
    // same.
    unsigned long mix = static_cast<unsigned long>(now.tv_nsec) ^
                        (static_cast<unsigned long>(getpid()) << 20) ^
                        (static_cast<unsigned long>(attempt) << 40);
    for (unsigned char& byte : bytes) {
      mix = mix * 6364136223846793005ul + 1442695040888963407ul;
      // Takes the top byte because the low bits of such a generator repeat in short cycles.
      byte = static_cast<unsigned char>(mix >> 56);
    }
  }
  std::string suffix;
  // The minus one leaves out the closing zero, so the remainder picks among 36 characters.
  for (unsigned char byte : bytes) suffix += kLetters[byte % (sizeof kLetters - 1)];
  return suffix;
}

bool writeWhole(int fd, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  std::size_t done = 0;
  while (done < size) {
    // After a short write of 300 bytes out of 1000, the next call continues at offset 300.
    const ssize_t got = pwrite(fd, bytes + done, size - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}
