#include "assetgen.h"

void generateModels(const std::string&) {}
