#include "assetgen.h"

void generateSounds(const std::string&) {}
