// The best total time, kept as one line "minutes:seconds:hundredths".
#pragma once

struct RaceTime {
  int minutes = 0;
  int seconds = 0;
  int hundredths = 0;

  float totalSeconds() const;
};

// Splits a race clock reading, truncating: 65.25 gives 1:5:25.
RaceTime splitRaceTime(float t);

// Reads the record as "%d:%d:%d" would, without its undefined behaviour on overlong numbers (they are
// clamped): numbers that cannot be read count as 0 and anything after the third is ignored.
// False when the file cannot be opened.
bool readRecordFile(const char* path, RaceTime& record);
// The same reading applied to text already in memory.
RaceTime parseRecord(const char* text, unsigned long length);

// Replaces the record without ever losing the old one: the new text goes to a file beside it, which
// then takes its name. False, with the old file untouched, when that fails.
bool writeRecordFile(const char* path, const RaceTime& time);
