/*
 * Converts a compressed mipmap chain to one flat byte record and back, and fingerprints the image
 * file the chain came from. A record is a fixed header, then the size of each level, then the
 * blocks in the same order. Reading moves one offset through these parts and hands the image over
 * only once the stamp matches and complete() accepts the chain. Writing applies complete() first,
 * so both directions share one idea of a valid chain.
 */
#include "assets/texture_cache.h"

#include <GL/glew.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "assets/cache_file.h"

namespace {

// Compared byte for byte, without a terminator. A change to the layout of Header or LevelSize
// needs a new value here, or older records would be read with their fields in the wrong places.
constexpr char kMagic[8] = {'H', 'Q', 'T', 'E', 'X', 'C', '0', '2'};
constexpr int kBlockSide = 4;
// Halving 32768 down to 1 gives 16 levels, well within the 32 that read() accepts.
constexpr int kMaxSide = 1 << 15;

// Everything before the levels' blocks; the level sizes follow it, the blocks after them.
struct Header {
  // The struct goes to disk as it lies in memory, in the machine's own byte order. The fields add
  // up to 48 bytes with no padding between them, and their order is the file format.
  char magic[8] = {};
  SourceStamp source;
  uint32_t internalFormat = 0;
  uint32_t levelCount = 0;
  int32_t lowestColour = 0;
  int32_t lowestAlpha = 0;
};

struct LevelSize {
  int32_t width = 0;
  int32_t height = 0;
};

// Copies the raw bytes of value, so T must be trivially copyable and hold no pointers.
template <typename T>
void append(std::vector<unsigned char>& bytes, const T& value) {
  const auto* first = reinterpret_cast<const unsigned char*>(&value);
  bytes.insert(bytes.end(), first, first + sizeof value);
}

// Reads a fixed-size value at offset and moves past it; false past the end.
template <typename T>
bool take(const std::vector<unsigned char>& bytes, size_t& offset, T& value) {
  // Callers keep offset at or below the size, so the subtraction cannot wrap round.
  if (bytes.size() - offset < sizeof value) return false;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  offset += sizeof value;
  return true;
}

// Bytes of one 4 x 4 block. Zero marks an unknown format, which complete() refuses.
int blockBytesOf(unsigned int internalFormat) {
  switch (internalFormat) {
    case GL_COMPRESSED_RGB_S3TC_DXT1_EXT:
      return 8;
    case GL_COMPRESSED_RGBA_S3TC_DXT5_EXT:
      return 16;
    default:
      return 0;
  }
}

}  // namespace

uint64_t TextureCache::checksum(const unsigned char* data, size_t size) {
  return cacheChecksum(data, size);
}

size_t CompressedImage::levelBytes(int width, int height) const {
  if (width < 0 || height < 0) return 0;
  // Sides round up to whole blocks: a 10 x 6 level takes 3 x 2 blocks, 48 bytes in DXT1 and 96 in
  // DXT5, and a 1 x 1 level still takes one.
  const size_t across = (static_cast<size_t>(width) + kBlockSide - 1) / kBlockSide;
  const size_t down = (static_cast<size_t>(height) + kBlockSide - 1) / kBlockSide;
  return across * down * static_cast<size_t>(blockBytesOf(internalFormat));
}

// Follows the chain from level 0, working out the size each level must have and comparing it with
// the stored one.
bool CompressedImage::complete() const {
  if (levels.empty() || blockBytesOf(internalFormat) == 0) return false;
  if (summary.lowestColour < 0 || summary.lowestColour > 255 || summary.lowestAlpha < 0 ||
      summary.lowestAlpha > 255)
    return false;
  int width = levels[0].width, height = levels[0].height;
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return false;
  for (size_t i = 0; i < levels.size(); ++i) {
    const Level& level = levels[i];
    if (level.width != width || level.height != height || level.blocks.size() != levelBytes(width, height))
      return false;
    // The chain must stop exactly here; levels after 1 x 1 make it invalid.
    if (width == 1 && height == 1) return i + 1 == levels.size();
    // The shorter side stays at 1 while the longer goes on halving: 256 x 64 passes through 4 x 1
    // and 2 x 1 and has 9 levels.
    width = std::max(1, width / 2);
    height = std::max(1, height / 2);
  }
  // The levels ran out before 1 x 1.
  return false;
}

bool SourceStamp::read(const std::string& path) {
  // Without O_NONBLOCK, opening a FIFO that has no writer would wait here before the S_ISREG test
  // could turn it down.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat facts {};
  bool ok = fstat(fd, &facts) == 0 && S_ISREG(facts.st_mode);
  if (ok) {
    size = static_cast<uint64_t>(facts.st_size);
    modifiedNs = static_cast<int64_t>(facts.st_mtim.tv_sec) * 1000000000 + facts.st_mtim.tv_nsec;
    checksum = kCacheChecksumStart;
    // The checksum is carried from chunk to chunk, so a large image never has to fit in memory.
    // After a failure the fields may be partly set and only the return value counts.
    std::vector<unsigned char> chunk(1 << 16);
    for (;;) {
      const ssize_t got = ::read(fd, chunk.data(), chunk.size());
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) ok = false;
      if (got <= 0) break;
      checksum = cacheChecksum(chunk.data(), static_cast<size_t>(got), checksum);
    }
  }
  close(fd);
  return ok;
}

bool TextureCache::read(const std::string& name, const SourceStamp& source, CompressedImage& result) const {
  result = CompressedImage{};
  CompressedImage image;  // handed out only whole: a half-read one would go up as garbage
  std::vector<unsigned char> bytes;
  if (!readCacheFile(folder, name, bytes)) return false;

  size_t offset = 0;
  Header header;
  if (!take(bytes, offset, header) || std::memcmp(header.magic, kMagic, sizeof kMagic) != 0) return false;
  // The count comes from the file, so it is bounded before it decides how many levels are
  // allocated.
  if (!(header.source == source) || header.levelCount == 0 || header.levelCount > 32) return false;
  image.internalFormat = header.internalFormat;
  image.summary = {header.lowestColour, header.lowestAlpha};
  image.levels.resize(header.levelCount);
  for (CompressedImage::Level& level : image.levels) {
    LevelSize size;
    if (!take(bytes, offset, size)) return false;
    level.width = size.width;
    level.height = size.height;
  }
  // A second pass, because the sizes of all levels come before the first block.
  for (CompressedImage::Level& level : image.levels) {
    // A negative side counts as 0 here and takes no blocks; complete() then rejects the level.
    const size_t count = image.levelBytes(std::max(level.width, 0), std::max(level.height, 0));
    if (bytes.size() - offset < count) return false;
    level.blocks.assign(bytes.begin() + static_cast<long>(offset),
                        bytes.begin() + static_cast<long>(offset + count));
    offset += count;
  }
  // Bytes left over mean that the sizes and the blocks disagree, so the record is refused as a
  // whole.
  if (offset != bytes.size() || !image.complete()) return false;
  result = std::move(image);
  return true;
}

bool TextureCache::write(const std::string& name, const SourceStamp& source,
                         const CompressedImage& image) const {
  if (!image.complete()) return false;
  std::vector<unsigned char> bytes;
  Header header;
  std::memcpy(header.magic, kMagic, sizeof kMagic);
  header.source = source;
  header.internalFormat = image.internalFormat;
  header.levelCount = static_cast<uint32_t>(image.levels.size());
  header.lowestColour = image.summary.lowestColour;
  header.lowestAlpha = image.summary.lowestAlpha;
  append(bytes, header);
  for (const CompressedImage::Level& level : image.levels)
    append(bytes, LevelSize{level.width, level.height});
  for (const CompressedImage::Level& level : image.levels)
    bytes.insert(bytes.end(), level.blocks.begin(), level.blocks.end());
  return writeCacheFile(folder, name, std::move(bytes));
}
