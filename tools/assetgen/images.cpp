#include "assetgen.h"

void generateImages(const std::string&) {}
