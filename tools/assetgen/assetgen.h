// Entry points of the asset generator. Each writes its files under dataDir (".../data/Harrowquill2/")
// deterministically: the same program writes the same bytes on every run.
#pragma once

#include <string>

void generateModels(const std::string& dataDir);  // models/*.obj, *.mtl
void generateImages(const std::string& dataDir);  // textures/*.jpg, *.png
void generateSounds(const std::string& dataDir);  // sounds/*.ogg
// The desktop icon is no game data: it goes to iconDir/icons/<size>.png (normally packaging/).
void generateIcons(const std::string& iconDir);
