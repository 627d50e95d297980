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

// The cache file `name` in `folder` (which ends with a path separator) without its closing checksum,
// marking the file used; false when the file is missing, is a link or a second name, is far larger than any
// the game writes, or fails its checksum.
bool readCacheFile(const std::string& folder, const std::string& name, std::vector<unsigned char>& body);

// Cache files that no start has read or written for this many days go at the end of the next run.
constexpr int kUnusedCacheDays = 60;

// Removes the ordinary files in `folder` that no start has read or written for `days` days (a read marks
// a cache file used): those made for images, shaders or drivers that the game no longer has, and the
// leftovers of writes cut short. Links and anything but ordinary files stay, and a folder that is itself
// a link is left alone. Returns how many files went.
int removeUnusedCacheFiles(const std::string& folder, int days);

// Writes `body` and its checksum as the cache file `name`, making the folder if need be. False when the
// folder cannot be made or written (a read-only game folder): the game then runs without the cache.
bool writeCacheFile(const std::string& folder, const std::string& name, std::vector<unsigned char> body);
