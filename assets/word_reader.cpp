/*
 * Walks a text in memory with one shared cursor, pos, which words, lines, numbers and single
 * characters all move forward. Calls can therefore be mixed, each carrying on where the last one
 * stopped. Numbers end at the first character that does not fit, so 3/7 can be read as a number, a
 * skipped slash and a number. Line counting keeps a position of its own and leaves the cursor
 * alone.
 */
#include "assets/word_reader.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

// Far beyond any list a file can fill, so that saturating keeps every out-of-range index out of range.
constexpr long long kIndexCeiling = 1LL << 40;

// The white space of the C locale. A NUL byte is not white space: it is part of a word.
bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

WordReader::WordReader(std::string contents) : text(std::move(contents)) {}

void WordReader::skipSpace() {
  while (pos < text.size() && isSpace(text[pos])) ++pos;
}

bool WordReader::readWord(std::string_view& word) {
  skipSpace();
  if (pos >= text.size()) return false;
  lastWordStart = pos;
  // A run of 300 characters comes out as a word of 255 and then one of 45.
  const size_t end = std::min(text.size(), pos + kMaxLength);
  while (pos < end && !isSpace(text[pos])) ++pos;
  word = std::string_view(text).substr(lastWordStart, pos - lastWordStart);
  return true;
}

std::string_view WordReader::readLine() {
  const size_t start = pos;
  const size_t end = std::min(text.size(), pos + kMaxLength);
  while (pos < end) {
    // The line end is consumed and stays in the view, so an empty view means the text is used up.
    if (text[pos++] == '\n') break;
  }
  return std::string_view(text).substr(start, pos - start);
}

bool WordReader::readFloat(float& value) {
  skipSpace();
  // strtof needs a terminated string; a number longer than a word is cut where a word would be.
  char buffer[kMaxLength + 1];
  size_t length = 0;
  while (length < kMaxLength && pos + length < text.size() && !isSpace(text[pos + length]) &&
         text[pos + length] != '\0') {
    buffer[length] = text[pos + length];
    ++length;
  }
  buffer[length] = '\0';
  char* end = buffer;
  const float parsed = std::strtof(buffer, &end);
  // Nothing parsed: pos still stands at the start of the rejected word, where another read can try
  // it.
  if (end == buffer) return false;
  value = parsed;
  // Moves only past what strtof used: after 1.5abc the cursor is at the a.
  pos += static_cast<size_t>(end - buffer);
  return true;
}

bool WordReader::atNumber() const {
  if (pos >= text.size()) return false;
  if (isDigit(text[pos])) return true;
  const bool sign = text[pos] == '+' || text[pos] == '-';
  return sign && pos + 1 < text.size() && isDigit(text[pos + 1]);
}

bool WordReader::readInteger(long long& value) {
  skipSpace();
  if (!atNumber()) return false;
  bool negative = false;
  // atNumber has made sure that a digit follows the sign, so a lone minus is never consumed.
  if (text[pos] == '+' || text[pos] == '-') negative = text[pos++] == '-';
  long long magnitude = 0;
  while (pos < text.size() && isDigit(text[pos])) {
    // Clamping at every digit keeps the product far below the limit of long long, however many
    // digits follow; the rest are still consumed.
    magnitude = std::min(kIndexCeiling, magnitude * 10 + (text[pos] - '0'));
    ++pos;
  }
  value = negative ? -magnitude : magnitude;
  return true;
}

bool WordReader::skip(char c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

int WordReader::lineAt(size_t position) {
  position = std::min(position, text.size());
  if (position > countedUpTo) {
    countedLines += static_cast<int>(std::count(text.begin() + static_cast<std::ptrdiff_t>(countedUpTo),
                                                text.begin() + static_cast<std::ptrdiff_t>(position), '\n'));
    countedUpTo = position;
  }
  return countedLines;
}

std::string nameFromLine(std::string_view line) {
  WordReader words{std::string(line)};
  std::string_view first;
  std::string_view second;
  if (!words.readWord(first)) return std::string();
  // The views point into words, which goes away on return, so the name is copied out. Words after
  // the second are ignored.
  if (words.readWord(second)) return std::string(second);
  return std::string(first);
}
