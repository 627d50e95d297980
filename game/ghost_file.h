// The ghost file: a recorded run beside the record, in little-endian binary.
//
//   offset  size  field
//        0     4  magic "HQGH"
//        4     4  version, uint32: 1
//        8     4  samples per second, float32
//       12     4  sample count n, uint32
//       16     4  total time in seconds, float32: the race clock at the finish
//       20  84 n  samples: for the wheels, the body and the rider in turn, the position x, y, z and the
//                 orientation as a unit quaternion x, y, z, w, all float32
//  20+84 n     4  CRC-32 (as zlib's crc32) of every byte before it, uint32
#pragma once

#include <cstddef>
#include <string>

#include "game/ghost_run.h"

constexpr const char* kGhostPath = "../Harrowquill2/ghost.run";
constexpr unsigned kGhostFileVersion = 1;
constexpr size_t kGhostHeaderBytes = 20;
constexpr size_t kGhostSampleBytes = kGhostNodes * 7 * 4;
constexpr size_t kMaxGhostFileBytes = kGhostHeaderBytes + kMaxGhostSamples * kGhostSampleBytes + 4;

std::string encodeGhostRun(const GhostRun& run);
// False, with the reason in a few words, for anything but a whole, undamaged file of this version whose
// every pose is a finite placement.
bool decodeGhostRun(const std::string& bytes, GhostRun& run, std::string& reason);

// False when the file is missing (reason empty) or cannot be used (reason says why). Reads no more than
// the largest file a ghost can be.
bool readGhostFile(const char* path, GhostRun& run, std::string& reason);
// Replaces the file as the record is replaced: a crash leaves the old file or the new one, never a mix.
bool writeGhostFile(const char* path, const GhostRun& run, std::string& error);

// The checksum of the file's last four bytes.
unsigned crc32Of(const char* bytes, size_t length);
