// The small models: numberWheel, skybox, the two signs (lap2, record) and the explosion square.
#pragma once

#include <string>

bool writeSmallModels(const std::string& dir);
