#include "game/record_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Reads what "%d" reads at text[pos]: white space, an optional sign, digits. Returns false when no digit
// follows. An overlong number is clamped instead of overflowing.
bool readInt(const char* text, unsigned long length, unsigned long& pos, int& value) {
  while (pos < length && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
  bool negative = false;
  if (pos < length && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  if (pos >= length || !std::isdigit(static_cast<unsigned char>(text[pos]))) return false;
  long long magnitude = 0;
  while (pos < length && std::isdigit(static_cast<unsigned char>(text[pos]))) {
    if (magnitude <= INT_MAX) magnitude = magnitude * 10 + (text[pos] - '0');
    ++pos;
  }
  if (negative) magnitude = -magnitude;
  value = static_cast<int>(magnitude > INT_MAX ? INT_MAX : (magnitude < INT_MIN ? INT_MIN : magnitude));
  return true;
}

}  // namespace

float RaceTime::totalSeconds() const {
  return static_cast<float>(minutes) * 60.0f + static_cast<float>(seconds) +
         static_cast<float>(hundredths) / 100.0f;
}

// In double: the clock reading is a float, but its product with 100 must not be rounded to one again, or
// 65.07 (held as 65.0699997) would show 7 hundredths instead of 6.
RaceTime splitRaceTime(float t) {
  const double clock = t;
  RaceTime time;
  time.minutes = static_cast<int>(clock / 60);
  time.seconds = static_cast<int>(clock) % 60;
  time.hundredths = static_cast<int>(clock * 100) % 100;
  return time;
}

RaceTime parseRecord(const char* text, unsigned long length) {
  RaceTime record;
  unsigned long pos = 0;
  int* fields[] = {&record.minutes, &record.seconds, &record.hundredths};
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (pos >= length || text[pos] != ':') break;
      ++pos;
    }
    if (!readInt(text, length, pos, *fields[i])) break;
  }
  return record;
}

bool readRecordFile(const char* path, RaceTime& record) {
  std::FILE* file = std::fopen(path, "r");
  if (!file) return false;
  // The whole file, as fscanf would read it: white space or digits of any length may come before the
  // third number, and cutting them short would read a record that is there as no record at all.
  std::string text;
  char chunk[4096];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
  std::fclose(file);
  record = parseRecord(text.data(), text.size());
  return true;
}

namespace {

// A record file that nobody may write to is one the player wants left alone, even by root.
bool isWritable(const char* path) {
  struct stat info;
  if (stat(path, &info) != 0) return errno == ENOENT;
  if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
  return access(path, W_OK) == 0;
}

}  // namespace

bool writeRecordFile(const char* recordPath, const RaceTime& time) {
  if (!isWritable(recordPath)) return false;
  // A record file that is a link is replaced where it points, and the new file keeps the old one's mode.
  char resolved[PATH_MAX];
  std::string path = realpath(recordPath, resolved) ? resolved : recordPath;
  struct stat old;
  bool hadFile = stat(path.c_str(), &old) == 0;
  std::string temporary = path + ".new";
  std::FILE* out = std::fopen(temporary.c_str(), "w");
  if (!out) return false;
  if (hadFile) fchmod(fileno(out), old.st_mode & 07777);
  // On disk before the rename, so that a crash leaves either the old record or the new one.
  bool written = std::fprintf(out, "%d:%d:%d", time.minutes, time.seconds, time.hundredths) > 0 &&
                 std::fflush(out) == 0 && fsync(fileno(out)) == 0;
  written = std::fclose(out) == 0 && written;
  if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}
