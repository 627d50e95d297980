// Reading the configuration file into the process-wide settings.
#pragma once

#include <string>

#include "platform/config.h"

constexpr const char* kConfigPath = "../Harrowquill2/config.cfg";

// Reads a configuration file into cfg; keys the file does not hold keep their values.
// A file that cannot be opened prints "Error opening file " + path and changes nothing.
void readConfig(Config& cfg, const char* path = kConfigPath);
// The same reading over text already in memory (the whole file, NUL bytes included); for the fuzzer.
void readConfigText(Config& cfg, std::string text);

// A window side of zero or less (or beyond what any GL can allocate) cannot open a window: both sides
// fall back to 800 x 600 and one line says so. True when it had to fall back.
bool applyWindowSizeFallback(Config& cfg);
