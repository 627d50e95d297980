#include "game/record_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <string>

#include "game/file_replace.h"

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

namespace {

// The scan stops at end; when end is the text's length, more text could still have changed the record.
RaceTime scanRecord(const char* text, unsigned long length, unsigned long& end) {
  RaceTime record;
  end = 0;
  int* fields[] = {&record.minutes, &record.seconds, &record.hundredths};
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (end >= length || text[end] != ':') break;
      ++end;
    }
    if (!readInt(text, length, end, *fields[i])) break;
  }
  return record;
}

}  // namespace

RaceTime parseRecord(const char* text, unsigned long length) {
  unsigned long end = 0;
  return scanRecord(text, length, end);
}

bool readRecordFile(const char* path, RaceTime& record) {
  // Non-blocking, so that a FIFO without a writer reads as empty instead of waiting for one.
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  char text[kRecordReadLimit];
  unsigned long length = 0;
  while (length < sizeof text) {
    const ssize_t got = read(fd, text + length, sizeof text - length);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    length += static_cast<unsigned long>(got);
  }
  close(fd);
  // White space or digits of any length may come before the third number, as fscanf reads it: a record
  // still running at the limit is one this reader cannot know, and must not be taken for none.
  unsigned long end = 0;
  const RaceTime scanned = scanRecord(text, length, end);
  if (length == sizeof text && end == length) return false;
  record = scanned;
  return true;
}

bool writeRecordFile(const char* path, const RaceTime& time, std::string& error) {
  const std::string line = std::to_string(time.minutes) + ":" + std::to_string(time.seconds) + ":" +
                           std::to_string(time.hundredths);
  return replaceFileContents(path, line, error);
}
