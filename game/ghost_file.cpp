/*
 * Turns a ghost run into bytes and back, and moves those bytes to and from disk. Writing encodes
 * the whole run in memory, ends it with a checksum and hands it to the file replacement. Reading
 * collects a bounded number of bytes and passes them to the decoder, which checks the header,
 * length and checksum before it decodes a pose. The encoder and decoder must agree on field order
 * and sizes, so a change to one needs the same change in the other.
 */
#include "game/ghost_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "game/file_replace.h"

namespace {

constexpr char kMagic[4] = {'H', 'Q', 'G', 'H'};
constexpr float kMinSamplesPerSecond = 1.0f;
constexpr float kMaxSamplesPerSecond = 240.0f;
// Written quaternions have length 1 to float precision; anything far from it is damage.
constexpr float kMaxQuaternionError = 0.01f;

// Shifts out the lowest byte first, so the file is the same whatever the machine's byte order: 1
// becomes the bytes 1, 0, 0, 0.
void putU32(std::string& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xffu));
}
void putF32(std::string& out, float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  putU32(out, bits);
}

// Starts at the highest byte and shifts each one up as the next arrives. The cast to unsigned char
// keeps a byte of 0x80 or more from being sign-extended over the others. The caller must have
// checked that four bytes exist at this offset.
uint32_t getU32(const std::string& in, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i)
    value = (value << 8) | static_cast<unsigned char>(in[at + static_cast<size_t>(i)]);
  return value;
}
float getF32(const std::string& in, size_t at) {
  const uint32_t bits = getU32(in, at);
  float value = 0.0f;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

const std::array<uint32_t, 256>& crcTable() {
  // Built once, on the first call. Entry n is what eight single-bit steps make of byte n, so the
  // checksum can take a whole byte per lookup.
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xedb88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  return table;
}

bool finite(const glm::vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Reads one node's pose at offset at; false when it is no finite placement.
bool readNodePose(const std::string& in, size_t at, NodePose& pose) {
  pose.position = glm::vec3(getF32(in, at), getF32(in, at + 4), getF32(in, at + 8));
  const glm::vec3 axis(getF32(in, at + 12), getF32(in, at + 16), getF32(in, at + 20));
  const float w = getF32(in, at + 24);
  if (!finite(pose.position) || !finite(axis) || !std::isfinite(w)) return false;
  const glm::quat q(w, axis.x, axis.y, axis.z);
  // Written as a negated comparison so that a NaN length fails too. The small error let through is
  // removed by the normalize below.
  if (!(std::fabs(glm::length(q) - 1.0f) <= kMaxQuaternionError)) return false;
  pose.orientation = glm::normalize(q);
  return true;
}

bool fail(std::string& reason, const std::string& why) {
  reason = why;
  return false;
}

}  // namespace

unsigned crc32Of(const char* bytes, size_t length) {
  const auto& table = crcTable();
  uint32_t c = 0xffffffffu;
  for (size_t i = 0; i < length; ++i)
    c = table[(c ^ static_cast<unsigned char>(bytes[i])) & 0xffu] ^ (c >> 8);
  return c ^ 0xffffffffu;
}

std::string encodeGhostRun(const GhostRun& run) {
  std::string out(kMagic, sizeof kMagic);
  putU32(out, kGhostFileVersion);
  putF32(out, run.samplesPerSecond);
  putU32(out, static_cast<uint32_t>(run.samples.size()));
  putF32(out, run.totalTime);
  for (const GhostPose& pose : run.samples)
    for (const NodePose& node : pose) {
      for (int i = 0; i < 3; ++i) putF32(out, node.position[i]);
      putF32(out, node.orientation.x);
      putF32(out, node.orientation.y);
      putF32(out, node.orientation.z);
      putF32(out, node.orientation.w);
    }
  // Must come last, because it covers all the bytes written so far, the magic and header included.
  putU32(out, crc32Of(out.data(), out.size()));
  return out;
}

bool decodeGhostRun(const std::string& in, GhostRun& run, std::string& reason) {
  if (in.size() < sizeof kMagic || std::memcmp(in.data(), kMagic, sizeof kMagic) != 0)
    return fail(reason, "not a ghost file");
  // After this, the fixed-offset header reads below stay inside the buffer.
  if (in.size() < kGhostHeaderBytes + 4) return fail(reason, "truncated");
  const uint32_t version = getU32(in, 4);
  if (version != kGhostFileVersion) return fail(reason, "version " + std::to_string(version) + ", not 1");
  const float rate = getF32(in, 8);
  const uint32_t count = getU32(in, 12);
  const float total = getF32(in, 16);
  if (count == 0) return fail(reason, "no samples");
  // Bounds the count before it is used for the size calculation and the resize.
  if (count > kMaxGhostSamples) return fail(reason, "too many samples (" + std::to_string(count) + ")");
  // Here and for the total time, the negated range test also rejects NaN.
  if (!(rate >= kMinSamplesPerSecond && rate <= kMaxSamplesPerSecond)) return fail(reason, "bad sample rate");
  if (!(total > 0.0f && total <= kMaxGhostSeconds)) return fail(reason, "bad total time");
  // Two samples, for example, need 20 + 2 * 84 + 4 = 192 bytes; a file of another length is
  // refused.
  const size_t expected = kGhostHeaderBytes + count * kGhostSampleBytes + 4;
  if (in.size() < expected) return fail(reason, "truncated");
  if (in.size() > expected) return fail(reason, "bytes after the end");
  if (getU32(in, expected - 4) != crc32Of(in.data(), expected - 4)) return fail(reason, "bad checksum");

  // Decoded into a local run, so the caller's run stays unchanged when a pose is rejected halfway.
  GhostRun read;
  read.samplesPerSecond = rate;
  read.totalTime = total;
  read.samples.resize(count);
  size_t at = kGhostHeaderBytes;
  for (GhostPose& pose : read.samples)
    for (NodePose& node : pose) {
      if (!readNodePose(in, at, node)) return fail(reason, "a pose is not a finite placement");
      // One node takes 84 / 3 = 28 bytes: seven floats.
      at += kGhostSampleBytes / kGhostNodes;
    }
  run = std::move(read);
  return true;
}

bool readGhostFile(const char* path, GhostRun& run, std::string& reason) {
  reason.clear();
  // Non-blocking, so that a FIFO in its place never waits for a writer; only a plain file is read.
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // A missing file leaves the reason empty, which Ghost::load takes as nothing to report.
    if (errno != ENOENT) reason = std::strerror(errno);
    return false;
  }
  struct stat info {};
  // Asks about the open descriptor, not the path, so the file checked is the one read.
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return fail(reason, "not a plain file");
  }
  std::string bytes;
  char chunk[65536];
  bool readError = false;
  // The limit itself still passes, so one more read tells a file of exactly that size from a
  // larger one.
  while (bytes.size() <= kMaxGhostFileBytes) {
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) readError = true;
    if (got <= 0) break;
    bytes.append(chunk, static_cast<size_t>(got));
  }
  close(fd);
  if (readError) return fail(reason, "cannot be read");
  if (bytes.size() > kMaxGhostFileBytes) return fail(reason, "too large");
  return decodeGhostRun(bytes, run, reason);
}

bool writeGhostFile(const char* path, const GhostRun& run, std::string& error) {
  return replaceFileContents(path, encodeGhostRun(run), error, LinkAtName::replace);
}
