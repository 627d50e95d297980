// Model and material files read word by word the way fscanf and fgets read them, but from memory and
// never past the end: files come from disk and may hold anything.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct WordReader {
  // A word or a line is at most this long, as in the classic 256-byte buffers; a longer word is split
  // and a longer line is read in pieces.
  static constexpr size_t kMaxLength = 255;

  explicit WordReader(std::string contents);

  // "%255s": skips white space, then up to 255 non-space characters. False at the end of the text.
  // The view stays valid as long as the reader.
  bool readWord(std::string_view& word);
  // fgets with a 256-byte buffer: up to 255 characters, through the next line end if it comes first.
  std::string_view readLine();
  // "%f": skips white space and reads one number; on failure only the white space is consumed.
  bool readFloat(float& value);
  // "%u" without the wrap-around: skips white space, reads an optionally signed decimal number, keeping
  // the sign so that a relative index stays recognisable. Saturates far beyond any list length.
  bool readInteger(long long& value);
  // True when the next character is c; it is then consumed.
  bool skip(char c);
  // True when a number starts right here, without white space in front.
  bool atNumber() const;

  // Where the last word read by readWord began.
  size_t wordStart() const { return lastWordStart; }
  // 1-based line number of a position; the positions asked for must not go backwards.
  int lineAt(size_t position);

  std::string text;
  size_t pos = 0;
  size_t lastWordStart = 0;
  size_t countedUpTo = 0;
  int countedLines = 1;

 private:
  void skipSpace();
};

// The first word of a line, replaced by the second when there is one: how the name of a material or a
// material library is taken from the rest of its statement line. Empty when the line holds no word.
std::string nameFromLine(std::string_view line);
