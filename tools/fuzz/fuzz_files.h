// A private scratch folder for fuzz targets whose readers only take file paths. It lives in memory
// (/dev/shm) where there is one, because a long run writes there millions of times.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// The folder, created on first use and removed with its files when the process ends. Ends with '/'.
const std::string& scratchFolder();

// Writes size bytes to scratchFolder() + name and returns the full path. Aborts if that fails, since a
// run that silently tests nothing is worse than one that stops.
std::string writeScratchFile(const std::string& name, const uint8_t* data, size_t size);

}  // namespace fuzz

// Every target defines the libFuzzer entry point; the replay program calls it too.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
