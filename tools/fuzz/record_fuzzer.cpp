// Feeds any bytes to the record reader, as a damaged or hand-edited record.txt would, both from memory
// and through the file the game reads. The two must agree (or the file reader must refuse a record that
// runs past its read limit), and a time read back must be one the race can compare with without
// undefined behaviour.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "game/record_file.h"
#include "tools/fuzz/fuzz_files.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

bool same(const RaceTime& a, const RaceTime& b) {
  return a.minutes == b.minutes && a.seconds == b.seconds && a.hundredths == b.hundredths;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const RaceTime parsed = parseRecord(reinterpret_cast<const char*>(data), size);
  require(std::isfinite(parsed.totalSeconds()));

  const std::string path = fuzz::writeScratchFile("record.txt", data, size);
  // The file is read only up to a limit: below it the reading must succeed; past it, it may refuse a
  // record it cannot see the end of, but never read a different one.
  RaceTime fromFile;
  const bool accepted = readRecordFile(path.c_str(), fromFile);
  require(accepted || size >= kRecordReadLimit);
  require(!accepted || same(fromFile, parsed));
  return 0;
}
