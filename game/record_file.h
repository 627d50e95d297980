// The best total time, kept as one line "minutes:seconds:hundredths".
#pragma once

#include <string>

struct RaceTime {
  int minutes = 0;
  int seconds = 0;
  int hundredths = 0;

  float totalSeconds() const;
};

// Splits a race clock reading, truncating: 65.25 gives 1:5:25.
RaceTime splitRaceTime(float t);

// A record is a few bytes; reading stops here, so that a link to /dev/zero or a huge file costs nothing.
constexpr unsigned long kRecordReadLimit = 4096;

// Reads the record as "%d:%d:%d" would, without its undefined behaviour on overlong numbers (they are
// clamped): numbers that cannot be read count as 0 and anything after the third is ignored. Never waits
// for a writer (a FIFO reads as empty) and reads at most kRecordReadLimit bytes. False when the file
// cannot be opened, or when the record runs on past that limit and so cannot be known.
bool readRecordFile(const char* path, RaceTime& record);
// The same reading applied to text already in memory.
RaceTime parseRecord(const char* text, unsigned long length);

// Replaces the record without ever losing the old one (see replaceFileContents). False, with the cause in
// error, when that fails.
bool writeRecordFile(const char* path, const RaceTime& time, std::string& error);
