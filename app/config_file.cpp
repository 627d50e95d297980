// Reading "../Harrowquill2/config.cfg": whitespace-separated tokens, a key recognised by the first
// characters of a token, numbers read like "%d" / "%f", folder prefixes read from the rest of the line.
#include "app/config_file.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "render/resolution_scale.h"

namespace {

// The classic reader scans into a 64-character buffer: at most 63 characters and the terminating zero.
constexpr size_t kTokenBufferSize = 64;
constexpr size_t kMaxTokenLength = kTokenBufferSize - 1;

constexpr int kFallbackWidth = 800;
constexpr int kFallbackHeight = 600;
// Beyond the render-target size common GL implementations allow; such a window could never be drawn.
constexpr int kMaxWindowSide = 16384;

constexpr float kDefaultTargetFps = 60.0f;
constexpr float kMinTargetFps = 10.0f;
constexpr float kMaxTargetFps = 240.0f;

// The white space of "%s" in the C locale. A NUL byte is not white space: it is part of a word.
bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool startsWith(const std::string& token, const char* key) {
  return token.compare(0, std::strlen(key), key) == 0;
}

// The whole file in memory, so that the reader can look ahead as far as it needs and never depends on
// the one character of push-back a FILE stream guarantees.
//
// Words longer than the 63-character buffer: the token keeps the word's first 63 characters and the rest
// of the word is dropped. Only a token's first characters decide its key, and a dropped tail can never
// start a token of its own, so the middle of a long word (say the 64th character onwards of junk that
// happens to read "mp...") is never taken for a key the file does not hold. A folder line is different:
// it is read in 63-character pieces, and whatever follows the first piece is read as tokens.
class ConfigScanner {
 public:
  explicit ConfigScanner(std::string text) : text_(std::move(text)) {}

  // The next word, cut to 63 characters; false at the end of the file.
  bool nextToken(std::string& token) {
    skipBlanks();
    if (atEnd()) return false;
    const size_t start = pos_;
    skipWord();
    token.assign(text_, start, std::min(pos_ - start, kMaxTokenLength));
    return true;
  }

  // "%d": skips white space, line ends included, then consumes only the number. Out-of-range values are
  // clamped to the int range as strtol clamps to long. Without a number nothing but the white space is
  // consumed and value keeps what it had, so the text is read again as the next token.
  void readInt(int& value) {
    skipBlanks();
    const char* start = text_.c_str() + pos_;
    char* end = nullptr;
    const long number = std::strtol(start, &end, 10);
    if (end == start) return;
    pos_ += static_cast<size_t>(end - start);
    value = number < INT_MIN ? INT_MIN : number > INT_MAX ? INT_MAX : static_cast<int>(number);
  }

  // Consumes the next word when it is exactly `word`; otherwise only the white space before it.
  bool readWord(const char* word) {
    skipBlanks();
    const size_t length = std::strlen(word);
    if (text_.compare(pos_, length, word) != 0) return false;
    if (pos_ + length < text_.size() && !isBlank(text_[pos_ + length])) return false;
    pos_ += length;
    return true;
  }

  // The next word, cut to 63 characters, without consuming it (empty at the end of the file).
  std::string peekToken() {
    skipBlanks();
    const size_t start = pos_;
    std::string token;
    nextToken(token);
    pos_ = start;
    return token;
  }

  // "%f", with the same rules as readInt. Out of range gives what strtof gives (infinity or zero).
  bool readFloat(float& value) {
    skipBlanks();
    const char* start = text_.c_str() + pos_;
    char* end = nullptr;
    const float number = std::strtof(start, &end);
    if (end == start) return false;
    pos_ += static_cast<size_t>(end - start);
    value = number;
    return true;
  }

  // The rest of the line as fgets reads it into the 64-character buffer (at most 63 characters, the line
  // end included when it fits); value becomes its first word. When the line is longer, what follows is
  // read as further tokens, the tail of a word the cut falls in included: "mp", 63 characters of folder
  // and "width 99" glued to them set the width. A line with no word, or the end of the file, keeps value;
  // of several words the first one counts.
  void readPath(std::string& value) {
    if (atEnd()) return;
    const size_t start = pos_;
    while (!atEnd() && pos_ - start < kMaxTokenLength) {
      if (text_[pos_++] == '\n') break;
    }
    std::string line(text_, start, pos_ - start);
    line.resize(std::min(line.size(), line.find('\0')));  // the buffer is read back as a C string
    const size_t wordStart = line.find_first_not_of(" \t\n\v\f\r");
    if (wordStart == std::string::npos) return;
    const size_t wordEnd = line.find_first_of(" \t\n\v\f\r", wordStart);
    value = line.substr(wordStart, wordEnd == std::string::npos ? std::string::npos : wordEnd - wordStart);
  }

 private:
  bool atEnd() const { return pos_ >= text_.size(); }
  void skipBlanks() {
    while (!atEnd() && isBlank(text_[pos_])) ++pos_;
  }
  void skipWord() {
    while (!atEnd() && !isBlank(text_[pos_])) ++pos_;
  }

  std::string text_;
  size_t pos_ = 0;
};

bool readWholeFile(const char* path, std::string& text) {
  std::FILE* file = std::fopen(path, "r");
  if (!file) return false;
  char chunk[4096];
  size_t count = 0;
  while ((count = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, count);
  std::fclose(file);
  return true;
}

// The number after "resolution auto", if any; a number outside the range says so and means 60.
void readTargetFps(ConfigScanner& in, Config& cfg) {
  const std::string word = in.peekToken();
  float fps = 0.0f;
  if (!in.readFloat(fps)) return;
  if (fps >= kMinTargetFps && fps <= kMaxTargetFps) {
    cfg.targetFps = fps;
    return;
  }
  std::printf("resolution auto \"%s\" is not a frame rate from %g to %g: using %g\n", word.c_str(),
              kMinTargetFps, kMaxTargetFps, kDefaultTargetFps);
}

// "fc" and "wf": on only for exactly 1. A missing number keeps the switch as it was.
void readSwitchOnWhenOne(ConfigScanner& in, bool& value) {
  float number = 0.0f;
  if (in.readFloat(number)) value = number == 1.0f;
}

// "music", "bloom" and "trnsp": on for any number but 0.
void readSwitchOnWhenNonZero(ConfigScanner& in, bool& value) {
  float number = 0.0f;
  if (in.readFloat(number)) value = number != 0.0f;
}

// "resolution full" (or "off"), "resolution <scale>" with the scale from 0.4 to 1, or "resolution auto",
// optionally followed by the target frame rate. A value it cannot use says so and means full size.
void readResolution(ConfigScanner& in, Config& cfg) {
  cfg.resolutionMode = ResolutionMode::full;
  cfg.resolutionScale = 1.0f;
  cfg.targetFps = kDefaultTargetFps;
  if (in.readWord("full") || in.readWord("off")) return;
  if (in.readWord("auto")) {
    cfg.resolutionMode = ResolutionMode::automatic;
    readTargetFps(in, cfg);
    return;
  }
  const std::string word = in.peekToken();
  float scale = 0.0f;
  if (in.readFloat(scale) && scale >= ResolutionScale::kMinScale && scale <= 1.0f) {
    cfg.resolutionMode = ResolutionMode::fixed;
    cfg.resolutionScale = scale;
    return;
  }
  std::printf("resolution \"%s\" is not full, off, auto or a scale from 0.4 to 1: using full size\n",
              word.c_str());
}

// "course <number>" (a seed from 0 to 4294967295), "course daily" or "course classic". Anything else says
// so in one line and races the shipped course; a word that is not a value is left to be read as a token.
void readCourse(ConfigScanner& in, Config& cfg) {
  cfg.course = CourseChoice::classic;
  cfg.courseSeed = 0;
  if (in.readWord("classic")) return;
  if (in.readWord("daily")) {
    cfg.course = CourseChoice::daily;
    return;
  }
  const std::string word = in.peekToken();
  const bool digits =
      !word.empty() && word.size() <= 10 && word.find_first_not_of("0123456789") == std::string::npos;
  const unsigned long long seed = digits ? std::strtoull(word.c_str(), nullptr, 10) : 0;
  if (digits && seed <= UINT32_MAX && in.readWord(word.c_str())) {
    cfg.course = CourseChoice::seeded;
    cfg.courseSeed = static_cast<uint32_t>(seed);
    return;
  }
  std::printf("course \"%s\" is not a number from 0 to %u, daily or classic: racing the classic course\n",
              word.c_str(), UINT32_MAX);
}

// No token can begin with two keys, so the order of the tests does not matter.
void readValueOfKey(const std::string& token, ConfigScanner& in, Config& cfg) {
  if (startsWith(token, "mp")) {
    in.readPath(cfg.modelFolder);
  } else if (startsWith(token, "tp")) {
    in.readPath(cfg.textureFolder);
  } else if (startsWith(token, "sp")) {
    in.readPath(cfg.soundFolder);
  } else if (startsWith(token, "width")) {
    in.readInt(cfg.width);
  } else if (startsWith(token, "height")) {
    in.readInt(cfg.height);
  } else if (startsWith(token, "fc")) {
    readSwitchOnWhenOne(in, cfg.freeCamera);
  } else if (startsWith(token, "music")) {
    readSwitchOnWhenNonZero(in, cfg.music);
  } else if (startsWith(token, "bloom")) {
    readSwitchOnWhenNonZero(in, cfg.bloom);
  } else if (startsWith(token, "wf")) {
    readSwitchOnWhenOne(in, cfg.wireframe);
  } else if (startsWith(token, "trnsp")) {
    readSwitchOnWhenNonZero(in, cfg.transparency);
  } else if (startsWith(token, "ghost")) {
    readSwitchOnWhenNonZero(in, cfg.ghost);
  } else if (startsWith(token, "resolution")) {
    readResolution(in, cfg);
  } else if (startsWith(token, "vsync")) {
    readSwitchOnWhenNonZero(in, cfg.vsync);
  } else if (startsWith(token, "gamepad")) {
    readSwitchOnWhenNonZero(in, cfg.gamepad);
  } else if (startsWith(token, "course")) {
    readCourse(in, cfg);
  }
}

}  // namespace

void readConfig(Config& cfg, const char* path) {
  std::string text;
  if (!readWholeFile(path, text)) {
    std::printf("Error opening file %s\n", path);
    return;
  }
  readConfigText(cfg, std::move(text));
}

void readConfigText(Config& cfg, std::string text) {
  ConfigScanner in(std::move(text));
  std::string token;
  while (in.nextToken(token)) readValueOfKey(token, in, cfg);
}

bool applyWindowSizeFallback(Config& cfg) {
  const auto usable = [](int side) { return side > 0 && side <= kMaxWindowSide; };
  if (usable(cfg.width) && usable(cfg.height)) return false;
  std::printf("Window size %dx%d cannot be used, using %dx%d\n", cfg.width, cfg.height, kFallbackWidth,
              kFallbackHeight);
  cfg.width = kFallbackWidth;
  cfg.height = kFallbackHeight;
  return true;
}
