// The process-wide settings: what the configuration file gives, and the render and input switches
// that the key commands change while the game runs. Every mutable global of the game lives here.
#pragma once

#include <string>

struct Config {
  // From "../Harrowquill2/config.cfg".
  std::string modelFolder = "undefined";    // "mp": prefix of every model file path
  std::string textureFolder = "undefined";  // "tp": read and kept, textures come from a fixed folder
  std::string soundFolder = "undefined";    // "sp": prefix of every sound file path
  int width = 800;
  int height = 600;
  bool freeCamera = false;   // "fc"
  bool music = true;         // "music"
  bool bloom = true;         // "bloom"
  bool wireframe = false;    // "wf": only decides what the first wireframe toggle does
  bool transparency = true;  // "trnsp"

  // Not read from the file.
  bool shadowSwitch = true;
  int mipmapMode = 2;            // 1 linear mipmaps, 2 none, 3 nearest mipmap
  bool magFilterSwitch = false;  // on: nearest-neighbour magnification
  bool mouseLook = true;
};

constexpr const char* kConfigPath = "../Harrowquill2/config.cfg";

// The one instance the game reads and changes.
Config& config();

// Reads a configuration file into cfg; keys the file does not hold keep their values.
// A file that cannot be opened prints "Error opening file " + path and changes nothing.
void readConfig(Config& cfg, const char* path = kConfigPath);
// The same reading over text already in memory (the whole file, NUL bytes included); for the fuzzer.
void readConfigText(Config& cfg, std::string text);

// A window side of zero or less (or beyond what any GL can allocate) cannot open a window: both sides
// fall back to 800 x 600 and one line says so. True when it had to fall back.
bool applyWindowSizeFallback(Config& cfg);
