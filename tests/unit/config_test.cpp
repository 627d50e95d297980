// Guards the configuration reader against misreading a file: a key taken by the wrong characters, a
// number that eats the next key, a folder line that stops too early or too late or drops the tail of the
// word its 63-character cut falls in, a long word or junk that overflows the token buffer or conjures a
// key the file does not hold, and a window size that cannot open.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/config_file.h"

namespace {

// What the file can set, with the defaults of a fresh Config.
struct Expected {
  std::string modelFolder = "undefined";
  std::string textureFolder = "undefined";
  std::string soundFolder = "undefined";
  int width = 800;
  int height = 600;
  bool freeCamera = false;
  bool music = true;
  bool bloom = true;
  bool wireframe = false;
  bool transparency = true;
  ResolutionMode resolutionMode = ResolutionMode::full;
  float resolutionScale = 1.0f;
  float targetFps = 60.0f;
};

struct ConfigCase {
  const char* name;
  std::string file;
  Expected expected;
};

std::string tempPath(const std::string& name) {
  return ::testing::TempDir() + "harrowquill_config_" + name;
}

std::string writeFile(const std::string& name, const std::string& content) {
  const std::string path = tempPath(name);
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

// Reads the file into a fresh Config and returns what was printed.
std::string readInto(Config& cfg, const std::string& path) {
  ::testing::internal::CaptureStdout();
  readConfig(cfg, path.c_str());
  std::fflush(stdout);
  return ::testing::internal::GetCapturedStdout();
}

void expectConfig(const Config& cfg, const Expected& e, const char* name) {
  SCOPED_TRACE(name);
  EXPECT_EQ(cfg.modelFolder, e.modelFolder);
  EXPECT_EQ(cfg.textureFolder, e.textureFolder);
  EXPECT_EQ(cfg.soundFolder, e.soundFolder);
  EXPECT_EQ(cfg.width, e.width);
  EXPECT_EQ(cfg.height, e.height);
  EXPECT_EQ(cfg.freeCamera, e.freeCamera);
  EXPECT_EQ(cfg.music, e.music);
  EXPECT_EQ(cfg.bloom, e.bloom);
  EXPECT_EQ(cfg.wireframe, e.wireframe);
  EXPECT_EQ(cfg.transparency, e.transparency);
  EXPECT_EQ(cfg.resolutionMode, e.resolutionMode);
  EXPECT_EQ(cfg.resolutionScale, e.resolutionScale);
  EXPECT_EQ(cfg.targetFps, e.targetFps);
}

Expected with(void (*change)(Expected&)) {
  Expected e;
  change(e);
  return e;
}

void runCases(const std::vector<ConfigCase>& cases) {
  for (const ConfigCase& c : cases) {
    Config cfg;
    const std::string printed = readInto(cfg, writeFile(c.name, c.file));
    expectConfig(cfg, c.expected, c.name);
    EXPECT_EQ(printed, "") << c.name;
  }
}

TEST(ConfigReader, SwitchValues) {
  runCases({
      {"fc_1", "fc 1", with([](Expected& e) { e.freeCamera = true; })},
      {"fc_1_0", "fc 1.0", with([](Expected& e) { e.freeCamera = true; })},
      {"fc_2", "fc 1\nfc 2", Expected{}},
      {"fc_0_5", "fc 1\nfc 0.5", Expected{}},
      {"wf_1", "wf 1", with([](Expected& e) { e.wireframe = true; })},
      {"wf_3", "wf 1 wf 3", Expected{}},
      {"music_0_5", "music 0 music 0.5", Expected{}},
      {"music_0", "music 0", with([](Expected& e) { e.music = false; })},
      {"music_0_0", "music 0.0", with([](Expected& e) { e.music = false; })},
      {"bloom_0", "bloom 0", with([](Expected& e) { e.bloom = false; })},
      {"bloom_neg", "bloom 0 bloom -2", Expected{}},
      {"trnsp_0", "trnsp 0", with([](Expected& e) { e.transparency = false; })},
      {"all_off", "fc 0 music 0 bloom 0 wf 0 trnsp 0", with([](Expected& e) {
         e.music = false;
         e.bloom = false;
         e.transparency = false;
       })},
      {"key_by_prefix", "musicbox 0 bloomy 0 fcx 1 wfoo 1 trnspX 0", with([](Expected& e) {
         e.music = false;
         e.bloom = false;
         e.freeCamera = true;
         e.wireframe = true;
         e.transparency = false;
       })},
  });
}

// Every key the reader knows, one line each: a value that moves the setting from its default, and how to
// see that it moved. A new key is one more line.
struct KeyCase {
  const char* key;
  const char* value;
  bool (*moved)(const Config&);
};
const KeyCase kEveryKey[] = {
    {"mp", "../m/", [](const Config& c) { return c.modelFolder == "../m/"; }},
    {"tp", "../t/", [](const Config& c) { return c.textureFolder == "../t/"; }},
    {"sp", "../s/", [](const Config& c) { return c.soundFolder == "../s/"; }},
    {"width", "640", [](const Config& c) { return c.width == 640; }},
    {"height", "480", [](const Config& c) { return c.height == 480; }},
    {"fc", "1", [](const Config& c) { return c.freeCamera; }},
    {"music", "0", [](const Config& c) { return !c.music; }},
    {"bloom", "0", [](const Config& c) { return !c.bloom; }},
    {"wf", "1", [](const Config& c) { return c.wireframe; }},
    {"trnsp", "0", [](const Config& c) { return !c.transparency; }},
    {"ghost", "0", [](const Config& c) { return !c.ghost; }},
    {"resolution", "0.75", [](const Config& c) { return c.resolutionScale == 0.75f; }},
    {"vsync", "0", [](const Config& c) { return !c.vsync; }},
    {"gamepad", "0", [](const Config& c) { return !c.gamepad; }},
    {"course", "42", [](const Config& c) { return c.course == CourseChoice::seeded && c.courseSeed == 42; }},
};

// No key begins with another: a token could otherwise be read as either.
TEST(ConfigReader, NoKeyBeginsWithAnother) {
  for (const KeyCase& a : kEveryKey) {
    for (const KeyCase& b : kEveryKey) {
      if (&a == &b) continue;
      EXPECT_NE(std::string(a.key).rfind(b.key, 0), 0u) << a.key << " begins with " << b.key;
    }
  }
}

// Players write keys with whatever follows them ("widthX", "musicbox"): a token is a key when it begins
// with one, for every key alike. A token that holds a key after other characters, or only the start of
// one, is none.
TEST(ConfigReader, EveryKeyIsRecognisedByItsFirstCharacters) {
  for (const KeyCase& c : kEveryKey) {
    const std::string key = c.key;
    const struct {
      std::string token;
      bool isKey;
    } tokens[] = {{key, true},
                  {key + "X", true},
                  {key + "_setting", true},
                  {"x" + key, false},
                  {key.substr(0, key.size() - 1), false}};
    ASSERT_FALSE(c.moved(Config{})) << key << ": the value must differ from the default";
    for (const auto& t : tokens) {
      Config cfg;
      readInto(cfg, writeFile("key_" + t.token, t.token + " " + c.value + "\n"));
      EXPECT_EQ(c.moved(cfg), t.isKey) << "\"" << t.token << " " << c.value << "\"";
    }
  }
}

TEST(ConfigReader, ShippedFile) {
  Config cfg;
  const std::string printed = readInto(cfg, std::string(HQ_SOURCE_DIR) + "/data/Harrowquill2/config.cfg");
  EXPECT_EQ(printed, "");
  expectConfig(cfg, with([](Expected& e) {
                 e.modelFolder = "../Harrowquill2/models/";
                 e.textureFolder = "../Harrowquill2/textures/";
                 e.soundFolder = "../Harrowquill2/sounds/";
                 e.resolutionMode = ResolutionMode::automatic;
               }),
               "shipped");
  // Keys whose default is on are switched on by the file itself, so a player's copy keeps saying so.
  Config allOff;
  allOff.gamepad = false;
  readInto(allOff, std::string(HQ_SOURCE_DIR) + "/data/Harrowquill2/config.cfg");
  EXPECT_TRUE(allOff.gamepad);
}

TEST(ConfigReader, NumberKeys) {
  runCases({
      {"width_x", "widthX 1280", with([](Expected& e) { e.width = 1280; })},
      {"one_line", "width 1024 height 768", with([](Expected& e) {
         e.width = 1024;
         e.height = 768;
       })},
      {"no_space_after_number", "width 1024height 768", with([](Expected& e) {
         e.width = 1024;
         e.height = 768;
       })},
      {"number_on_later_line", "width\n\n   640\nheight\t\r\n480", with([](Expected& e) {
         e.width = 640;
         e.height = 480;
       })},
      {"last_wins", "width 1 width 2\nwidth 3", with([](Expected& e) { e.width = 3; })},
      // "%d" stops at the point; the rest is a token that is no key.
      {"fraction", "width 12.5 height 7", with([](Expected& e) {
         e.width = 12;
         e.height = 7;
       })},
      {"signed", "width -5 height +7", with([](Expected& e) {
         e.width = -5;
         e.height = 7;
       })},
      // No number: the value stays and the text is the next token.
      {"followed_by_key", "width music 0", with([](Expected& e) { e.music = false; })},
      {"followed_by_word", "width 1024 height abc 5", with([](Expected& e) { e.width = 1024; })},
      {"lone_sign", "width - height 5", with([](Expected& e) { e.height = 5; })},
      {"at_eof", "width 1024 height", with([](Expected& e) { e.width = 1024; })},
      {"switch_followed_by_key", "fc wf 1", with([](Expected& e) { e.wireframe = true; })},
      {"switch_at_eof", "music", Expected{}},
      // Out of range: clamped as strtol clamps; floats saturate to infinity.
      {"huge_int", "width 99999999999999999999999 height -99999999999", with([](Expected& e) {
         e.width = INT_MAX;
         e.height = INT_MIN;
       })},
      {"huge_float", "fc 1 fc 1e39 music 1e39 bloom 1e-60", with([](Expected& e) { e.bloom = false; })},
  });
}

TEST(ConfigReader, PathKeys) {
  runCases({
      {"three_folders", "mp ../m/\ntp ../t/\nsp ../s/\n", with([](Expected& e) {
         e.modelFolder = "../m/";
         e.textureFolder = "../t/";
         e.soundFolder = "../s/";
       })},
      // A word that merely begins with "mp" is the key and swallows its line.
      {"mpeg", "mpeg width 1024\nheight 700", with([](Expected& e) {
         e.modelFolder = "width";
         e.height = 700;
       })},
      {"several_words", "sp ../a/ ../b/ width 10\nwidth 11", with([](Expected& e) {
         e.soundFolder = "../a/";
         e.width = 11;
       })},
      {"no_word_keeps", "mp ../a/\nmp   \nwidth 5", with([](Expected& e) {
         e.modelFolder = "../a/";
         e.width = 5;
       })},
      {"at_eof_keeps", "mp ../a/\nmp", with([](Expected& e) { e.modelFolder = "../a/"; })},
      {"value_not_a_key", "mp music\nmusic 1", with([](Expected& e) { e.modelFolder = "music"; })},
      {"glued_value_is_lost", "mp../a/\nwidth 9", with([](Expected& e) { e.width = 9; })},
      {"crlf", "mp ../m/\r\nwidth 5\r\n", with([](Expected& e) {
         e.modelFolder = "../m/";
         e.width = 5;
       })},
      // The 63 characters after the key end exactly between words: what follows is read as tokens.
      {"line_cut_between_words", "mp ../x/" + std::string(57, ' ') + "width 9\n", with([](Expected& e) {
         e.modelFolder = "../x/";
         e.width = 9;
       })},
      // The cut falls inside a word: its tail is the next token, which here is no key.
      {"line_cut_inside_word", "mp " + std::string(70, 'a') + "mp/x height 5\n", with([](Expected& e) {
         e.modelFolder = std::string(62, 'a');
         e.height = 5;
       })},
      // The tail of the word the cut falls in is read as a token, and a key when it begins with one.
      {"line_cut_before_glued_key", "mp ../m/" + std::string(57, 'a') + "width 99\n", with([](Expected& e) {
         e.modelFolder = "../m/" + std::string(57, 'a');
         e.width = 99;
       })},
      {"line_cut_just_before_a_blank", "mp ../m/" + std::string(56, 'a') + " width 99\n",
       with([](Expected& e) {
         e.modelFolder = "../m/" + std::string(56, 'a');
         e.width = 99;
       })},
      {"line_cut_inside_later_word", "tp ../t/ " + std::string(60, 'q') + "width 3\n",
       with([](Expected& e) { e.textureFolder = "../t/"; })},
  });
}

Expected resolution(ResolutionMode mode, float scale, float targetFps) {
  Expected e;
  e.resolutionMode = mode;
  e.resolutionScale = scale;
  e.targetFps = targetFps;
  return e;
}

// The scaled-picture key: a value misread as another mode, a neighbouring key swallowed as its value, a
// bad value that keeps an earlier setting or says nothing, or a bad line printed more than once.
TEST(ConfigReader, ResolutionKey) {
  struct ResolutionCase {
    const char* name;
    std::string file;
    Expected expected;
    std::string printed;
  };
  const ResolutionMode full = ResolutionMode::full;
  const ResolutionMode fixed = ResolutionMode::fixed;
  const ResolutionMode automatic = ResolutionMode::automatic;
  const std::string fullSize = ": using full size\n";
  const std::vector<ResolutionCase> cases = {
      {"full", "resolution full", resolution(full, 1.0f, 60.0f), ""},
      {"off", "resolution auto resolution off", resolution(full, 1.0f, 60.0f), ""},
      {"fixed", "resolution 0.75", resolution(fixed, 0.75f, 60.0f), ""},
      {"fixed_floor", "resolution 0.5", resolution(fixed, 0.5f, 60.0f), ""},
      {"fixed_lowest", "resolution 0.4", resolution(fixed, 0.4f, 60.0f), ""},
      {"fixed_one", "resolution 1", resolution(fixed, 1.0f, 60.0f), ""},
      {"auto", "resolution auto", resolution(automatic, 1.0f, 60.0f), ""},
      {"auto_target", "resolution auto 30", resolution(automatic, 1.0f, 30.0f), ""},
      {"auto_target_lowest", "resolution auto 10", resolution(automatic, 1.0f, 10.0f), ""},
      {"auto_target_highest", "resolution auto 240", resolution(automatic, 1.0f, 240.0f), ""},
      {"auto_target_next_line", "resolution auto\n\t 45.5\nwidth 640", with([](Expected& e) {
         e = resolution(ResolutionMode::automatic, 1.0f, 45.5f);
         e.width = 640;
       }),
       ""},
      {"auto_then_key", "resolution auto width 640", with([](Expected& e) {
         e = resolution(ResolutionMode::automatic, 1.0f, 60.0f);
         e.width = 640;
       }),
       ""},
      {"auto_default_target", "resolution auto 30\nresolution auto", resolution(automatic, 1.0f, 60.0f), ""},
      {"key_by_prefix", "resolutions 0.6", resolution(fixed, 0.6f, 60.0f), ""},
      {"last_wins", "resolution 0.6 resolution auto 50", resolution(automatic, 1.0f, 50.0f), ""},
      {"beside_other_keys", "fc 1 resolution 0.8 music 0", with([](Expected& e) {
         e = resolution(ResolutionMode::fixed, 0.8f, 60.0f);
         e.freeCamera = true;
         e.music = false;
       }),
       ""},
      {"below_floor", "resolution 0.35", Expected{},
       "resolution \"0.35\" is not full, off, auto or a scale from 0.4 to 1" + fullSize},
      {"above_one", "resolution 0.7 resolution 1.5", Expected{},
       "resolution \"1.5\" is not full, off, auto or a scale from 0.4 to 1" + fullSize},
      {"zero", "resolution 0", Expected{},
       "resolution \"0\" is not full, off, auto or a scale from 0.4 to 1" + fullSize},
      {"nan", "resolution nan", Expected{},
       "resolution \"nan\" is not full, off, auto or a scale from 0.4 to 1" + fullSize},
      {"word", "resolution auto resolution high", Expected{},
       "resolution \"high\" is not full, off, auto or a scale from 0.4 to 1" + fullSize},
      {"longer_word", "resolution automatic", Expected{},
       "resolution \"automatic\" is not full, off, auto or a scale from 0.4 to 1" + fullSize},
      {"case_sensitive", "resolution AUTO", Expected{},
       "resolution \"AUTO\" is not full, off, auto or a scale from 0.4 to 1" + fullSize},
      // The next key is not eaten as the bad value.
      {"followed_by_key", "resolution width 640", with([](Expected& e) { e.width = 640; }),
       "resolution \"width\" is not full, off, auto or a scale from 0.4 to 1" + fullSize},
      {"at_eof", "resolution 0.6 resolution", Expected{},
       "resolution \"\" is not full, off, auto or a scale from 0.4 to 1" + fullSize},
      {"target_too_low", "resolution auto 5", resolution(automatic, 1.0f, 60.0f),
       "resolution auto \"5\" is not a frame rate from 10 to 240: using 60\n"},
      {"target_too_high", "resolution auto 1000", resolution(automatic, 1.0f, 60.0f),
       "resolution auto \"1000\" is not a frame rate from 10 to 240: using 60\n"},
      {"target_negative", "resolution auto -60", resolution(automatic, 1.0f, 60.0f),
       "resolution auto \"-60\" is not a frame rate from 10 to 240: using 60\n"},
      {"target_infinite", "resolution auto inf", resolution(automatic, 1.0f, 60.0f),
       "resolution auto \"inf\" is not a frame rate from 10 to 240: using 60\n"},
      // Values of other keys that happen to read "resolution" are never the key.
      {"as_folder", "mp resolution 0.5\n", with([](Expected& e) { e.modelFolder = "resolution"; }), ""},
      {"inside_word", "xresolution 0.5 res 0.5 resolutio 0.5", Expected{}, ""},
  };
  for (const ResolutionCase& c : cases) {
    Config cfg;
    const std::string printed = readInto(cfg, writeFile(std::string("resolution_") + c.name, c.file));
    expectConfig(cfg, c.expected, c.name);
    EXPECT_EQ(printed, c.printed) << c.name;
  }
}

TEST(ConfigReader, FilesThatSetNothing) {
  runCases({
      {"empty", "", Expected{}},
      {"blank", " \n\t\r\n  \n", Expected{}},
      {"no_keys", "hello world 42 Width 5 HEIGHT 7 Mp x MUSIC 0 f c 1 w f 1 # mp", Expected{}},
  });
}

TEST(ConfigReader, LongTokensAndJunk) {
  const std::string tenMegabytes(10 * 1024 * 1024, 'z');
  runCases({
      // The 64th character onwards of a long word is not a fresh token.
      {"key_at_64th_char", std::string(63, 'x') + "mp/phantom/\nwidth 640",
       with([](Expected& e) { e.width = 640; })},
      {"number_key_at_64th_char", std::string(63, 'x') + "width 5", Expected{}},
      {"key_far_inside_word", std::string(200, 'x') + "music 0 bloom 0",
       with([](Expected& e) { e.bloom = false; })},
      {"ten_megabyte_token", tenMegabytes + " width 640", with([](Expected& e) { e.width = 640; })},
      {"ten_megabyte_key", "width" + tenMegabytes + " 77", with([](Expected& e) { e.width = 77; })},
      {"ten_megabyte_number", "width " + std::string(10 * 1024 * 1024, '9') + " height 5",
       with([](Expected& e) {
         e.width = INT_MAX;
         e.height = 5;
       })},
      {"ten_megabyte_path", "sp " + tenMegabytes + "\nheight 5", with([](Expected& e) {
         e.soundFolder = std::string(62, 'z');
         e.height = 5;
       })},
      // A NUL byte belongs to its word, and the folder buffer is read back as a C string.
      {"nul_inside_key", std::string("m\0p x\nw\0idth 5\n", 15), Expected{}},
      {"nul_before_key", std::string("\0music 0", 8), Expected{}},
      {"nul_in_path", std::string("mp ../a\0b/ c\nmp \0x\n", 19),
       with([](Expected& e) { e.modelFolder = "../a"; })},
  });
}

TEST(ConfigReader, RandomBinaryJunkNeverCrashes) {
  std::string junk;
  unsigned state = 12345;
  for (int i = 0; i < 200000; ++i) {
    state = state * 1103515245u + 12345u;
    junk += static_cast<char>(state >> 16);
  }
  // Keys sprinkled into the junk are still found or swallowed, but reading always ends.
  for (const char* key : {"mp ", "width ", "fc ", "music 0x", "sp\n"}) junk.insert(junk.size() / 3, key);
  Config cfg;
  readInto(cfg, writeFile("binary_junk", junk));
  SUCCEED();
}

TEST(ConfigReader, MissingFileSaysSoAndKeepsDefaults) {
  const std::string path = tempPath("does_not_exist.cfg");
  std::remove(path.c_str());
  Config cfg;
  EXPECT_EQ(readInto(cfg, path), "Error opening file " + path + "\n");
  expectConfig(cfg, Expected{}, "missing");
}

TEST(ConfigReader, KeysTheFileLacksKeepEarlierValues) {
  Config cfg;
  cfg.width = 1234;
  cfg.modelFolder = "../before/";
  readInto(cfg, writeFile("partial", "height 5"));
  EXPECT_EQ(cfg.width, 1234);
  EXPECT_EQ(cfg.modelFolder, "../before/");
  EXPECT_EQ(cfg.height, 5);
}

TEST(WindowSizeFallback, UnusableSizesFallBackWithOneLine) {
  struct SizeCase {
    int width, height;
    bool fallsBack;
  };
  const SizeCase cases[] = {
      {800, 600, false}, {1, 1, false},     {16384, 16384, false}, {0, 600, true},       {800, 0, true},
      {-1, -1, true},    {-800, 600, true}, {16385, 600, true},    {800, INT_MAX, true}, {INT_MIN, 5, true},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    Config cfg;
    cfg.width = c.width;
    cfg.height = c.height;
    ::testing::internal::CaptureStdout();
    const bool fellBack = applyWindowSizeFallback(cfg);
    std::fflush(stdout);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(fellBack, c.fallsBack);
    if (c.fallsBack) {
      EXPECT_EQ(cfg.width, 800);
      EXPECT_EQ(cfg.height, 600);
      EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1);
      EXPECT_EQ(printed.back(), '\n');
      EXPECT_NE(printed.find("800x600"), std::string::npos);
    } else {
      EXPECT_EQ(cfg.width, c.width);
      EXPECT_EQ(cfg.height, c.height);
      EXPECT_EQ(printed, "");
    }
  }
}

// The ghost switch: read like "music", from the first five characters of a token as every key is; a
// file without it keeps the ghost on, and switching it off touches no other value.
TEST(ConfigReader, GhostSwitch) {
  struct Case {
    const char* file;
    bool ghost;
  };
  const Case cases[] = {
      {"", true},          {"ghost 0", false},        {"ghost 0.0", false}, {"ghost 1", true},
      {"ghost 0.5", true}, {"ghost 0 ghost 2", true}, {"ghosts 0", false},  {"ghost 0 ghost", false},
      {"ghos 0", true},    {"mp ghost 0\n", true},
  };
  for (const Case& c : cases) {
    Config cfg;
    EXPECT_EQ(readInto(cfg, writeFile("ghost", c.file)), "") << c.file;
    EXPECT_EQ(cfg.ghost, c.ghost) << c.file;
    if (std::string(c.file).rfind("mp", 0) != 0) expectConfig(cfg, Expected{}, c.file);
  }
}

// The course key: a seed, the day's course or the shipped one. A value it cannot use says so in one line,
// races the shipped course, and leaves the word to be read as a key; the keys after it still count.
TEST(ConfigReader, CourseValues) {
  const char* kBadLine =
      " is not a number from 0 to 4294967295, daily or classic: racing the classic course\n";
  const struct {
    const char* name;
    std::string file;
    CourseChoice course;
    uint32_t seed;
    std::string printed;
  } cases[] = {
      {"seed", "course 42", CourseChoice::seeded, 42, ""},
      {"seed_zero", "course 0", CourseChoice::seeded, 0, ""},
      {"seed_largest", "course 4294967295", CourseChoice::seeded, 4294967295u, ""},
      {"daily", "course daily", CourseChoice::daily, 0, ""},
      {"classic", "course classic", CourseChoice::classic, 0, ""},
      {"none", "width 640", CourseChoice::classic, 0, ""},
      {"last_one_counts", "course 7\ncourse classic", CourseChoice::classic, 0, ""},
      {"negative", "course -3", CourseChoice::classic, 0, std::string("course \"-3\"") + kBadLine},
      {"too_large", "course 99999999999", CourseChoice::classic, 0,
       std::string("course \"99999999999\"") + kBadLine},
      {"one_past_largest", "course 4294967296", CourseChoice::classic, 0,
       std::string("course \"4294967296\"") + kBadLine},
      {"word", "course abc", CourseChoice::classic, 0, std::string("course \"abc\"") + kBadLine},
      {"number_and_word", "course 42abc", CourseChoice::classic, 0,
       std::string("course \"42abc\"") + kBadLine},
      {"bad_after_good", "course 42 course abc", CourseChoice::classic, 0,
       std::string("course \"abc\"") + kBadLine},
      {"at_the_end", "width 640\ncourse", CourseChoice::classic, 0, std::string("course \"\"") + kBadLine},
      {"key_follows", "course\nwidth 640", CourseChoice::classic, 0,
       std::string("course \"width\"") + kBadLine},
  };
  for (const auto& c : cases) {
    Config cfg;
    const std::string printed = readInto(cfg, writeFile("course_" + std::string(c.name), c.file));
    EXPECT_EQ(cfg.course, c.course) << c.name;
    EXPECT_EQ(cfg.courseSeed, c.seed) << c.name;
    EXPECT_EQ(printed, c.printed) << c.name;
  }
  Config cfg;
  readInto(cfg, writeFile("course_key_follows", "course\nwidth 640"));
  EXPECT_EQ(cfg.width, 640) << "the key after a course without a value";
}

}  // namespace
