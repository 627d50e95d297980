// The two pieces every safe write of the game's files shares: a fresh file's name that nobody can guess
// beforehand, and a write that puts down every byte.
#pragma once

#include <cstddef>
#include <string>

// Letters from the kernel's random source for a temporary file's name, so that nobody can plant a link
// under it beforehand. Should that source fail, the letters come from the clock, the process and
// `attempt`, and the exclusive creation still keeps a planted name from being followed.
std::string unguessableSuffix(int attempt);

// Writes all of `data` from the start of the file; false on any error but an interrupted call.
bool writeWhole(int fd, const void* data, std::size_t size);
