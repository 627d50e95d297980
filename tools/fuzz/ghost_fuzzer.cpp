// Feeds any bytes to the ghost reader, as a damaged or hand-made ghost.run would, from memory and through
// the file the game reads; the two must agree. Each input is tried a second time with a checksum made to
// fit, so that mutations reach the checks behind it. A run that is accepted must play back finite
// placements at any clock reading and survive its own round trip.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "game/ghost_file.h"
#include "tools/fuzz/fuzz_files.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

bool finite(const Matrix4& m) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      if (!std::isfinite(m[c][r])) return false;
  return true;
}

void checkPlayback(const GhostRun& run) {
  require(!run.samples.empty() && run.samples.size() <= kMaxGhostSamples);
  require(std::isfinite(run.totalTime) && run.totalTime > 0);
  const float clock[] = {-1.0f,
                         0.0f,
                         run.totalTime / 3,
                         run.totalTime,
                         run.totalTime + 1,
                         std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity()};
  for (float t : clock)
    for (const NodePose& node : run.poseAt(t)) require(finite(matrixOfPose(node)));
  GhostRun again;
  std::string reason;
  require(decodeGhostRun(encodeGhostRun(run), again, reason));
  require(again.samples.size() == run.samples.size() && again.totalTime == run.totalTime);
}

void checkReading(const std::string& bytes, bool throughFile) {
  GhostRun run;
  std::string reason;
  const bool accepted = decodeGhostRun(bytes, run, reason);
  require(accepted == reason.empty());
  if (throughFile) {
    const std::string path =
        fuzz::writeScratchFile("ghost.run", reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    GhostRun fromFile;
    std::string why;
    require(readGhostFile(path.c_str(), fromFile, why) == accepted && why == reason);
  }
  if (accepted) checkPlayback(run);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  checkReading(bytes, true);
  if (size < 4) return 0;
  std::string sealed = bytes;
  const unsigned crc = crc32Of(sealed.data(), sealed.size() - 4);
  for (int i = 0; i < 4; ++i)
    sealed[sealed.size() - 4 + static_cast<size_t>(i)] = static_cast<char>(crc >> (8 * i));
  checkReading(sealed, false);
  return 0;
}
