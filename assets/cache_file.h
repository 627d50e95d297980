// The file handling that every cache kept between starts shares: a cache file is read only when it is an
// ordinary file with one name in the cache folder itself and its closing checksum matches, and it is
// written under a fresh name and renamed into place, so that a reader never sees half a file and a link
// planted at the name is replaced, never written through.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Where the game keeps its caches: beside the record, in the player's own writable folder.
constexpr const char* kGameCacheFolder = "../Harrowquill2/cache/";

constexpr uint64_t kCacheChecksumStart = 14695981039346656037ull;  // FNV-1a's offset basis

// FNV-1a over 8-byte words, then the bytes left: a damaged or cut-off file shows, at memory speed.
// `sum` carries a checksum over several pieces.
uint64_t cacheChecksum(const unsigned char* data, size_t size, uint64_t sum = kCacheChecksumStart);

// The cache file `name` in `folder` (which ends with a path separator) without its closing checksum;
// false when the file is missing, is a link or a second name, is far larger than any the game writes, or
// fails its checksum.
bool readCacheFile(const std::string& folder, const std::string& name, std::vector<unsigned char>& body);

// Writes `body` and its checksum as the cache file `name`, making the folder if need be. False when the
// folder cannot be made or written (a read-only game folder): the game then runs without the cache.
bool writeCacheFile(const std::string& folder, const std::string& name, std::vector<unsigned char> body);
