// Compressed textures kept on disk between starts, one file per image, so that a start after the first
// neither decodes the image nor compresses it and builds its mipmaps again. A cache file names the size,
// modification time and checksum of the image it was made from and ends with a checksum of its own: a
// file that does not match in every respect, is cut short, or is reached through a link is never used.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "assets/texture_summary.h"

// One compressed image with its whole mipmap chain, as the GL hands it out and takes it back.
struct CompressedImage {
  struct Level {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> blocks;
  };
  unsigned int internalFormat = 0;  // GL_COMPRESSED_RGB_S3TC_DXT1_EXT or GL_COMPRESSED_RGBA_S3TC_DXT5_EXT
  std::vector<Level> levels;        // level 0 first, down to 1 x 1
  TextureSummary summary;           // of level 0 as the GL reads it back

  bool empty() const { return levels.empty(); }
  // Bytes of one level of the given size in this format; 0 for a format the cache does not know.
  size_t levelBytes(int width, int height) const;
  // True when the levels form the whole chain of level 0's size, each with the bytes its size needs.
  bool complete() const;
};

// What identifies the image a cache file was made from.
struct SourceStamp {
  uint64_t size = 0;
  int64_t modifiedNs = 0;
  uint64_t checksum = 0;

  // False when the file cannot be read.
  bool read(const std::string& path);
  bool operator==(const SourceStamp& other) const {
    return size == other.size && modifiedNs == other.modifiedNs && checksum == other.checksum;
  }
};

struct TextureCache {
  std::string folder;  // ends with a path separator; made on the first write

  // The checksum a cache file ends with, of every byte before it.
  static uint64_t checksum(const unsigned char* data, size_t size);

  // Fills result from the cache file of name when it was made from the file with that stamp and is whole;
  // leaves it empty otherwise.
  bool read(const std::string& name, const SourceStamp& source, CompressedImage& result) const;
  // Writes the cache file of name under a fresh name beside it and renames it into place, so that a
  // reader never sees half a file and a link at the name is replaced, not written through. False when the
  // folder cannot be made or written (a read-only game folder): the game then runs without a cache.
  bool write(const std::string& name, const SourceStamp& source, const CompressedImage& image) const;
};
