// Feeds any bytes to the texture cache reader as a damaged cache file would be, with its closing checksum
// made right so that the reader goes past it (a random file never would). The stamp the reader is asked for
// is the one the bytes carry, so the levels are read too. Whatever it accepts must be a whole mipmap chain
// with exactly the bytes each level needs: the upload hands those sizes to the GL.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "assets/texture_cache.h"
#include "tools/fuzz/fuzz_files.h"

namespace {

constexpr size_t kStampAt = 8;  // after the magic

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<unsigned char> bytes(data, data + size);
  const uint64_t sum = TextureCache::checksum(bytes.data(), bytes.size());
  const auto* sumBytes = reinterpret_cast<const unsigned char*>(&sum);
  bytes.insert(bytes.end(), sumBytes, sumBytes + sizeof sum);
  fuzz::writeScratchFile("image.jpg.dxt", bytes.data(), bytes.size());

  SourceStamp stamp;
  if (size >= kStampAt + sizeof(uint64_t) * 3) {
    std::memcpy(&stamp.size, data + kStampAt, sizeof stamp.size);
    std::memcpy(&stamp.modifiedNs, data + kStampAt + 8, sizeof stamp.modifiedNs);
    std::memcpy(&stamp.checksum, data + kStampAt + 16, sizeof stamp.checksum);
  }
  CompressedImage image;
  const bool accepted = TextureCache{fuzz::scratchFolder()}.read("image.jpg.dxt", stamp, image);
  require(accepted == !image.empty());
  require(!accepted || image.complete());
  return 0;
}
